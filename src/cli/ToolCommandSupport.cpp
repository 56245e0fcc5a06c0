/*
 * Console helpers shared by the tool commands: usage errors that repeat the command's synopsis
 * from the command table, yes/no questions, and pass phrases read from the standard input or the
 * controlling terminal. Lines are read one byte at a time, so nothing past the newline is taken
 * from the descriptor.
 */
#include "ToolCommandSupport.h"

#include "CliCommands.h"
#include "tools/FileAccess.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace ToolCommandSupport {
namespace {
bool readLineFrom(int fd, QString& line)
{
    QByteArray bytes;
    char c = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, &c, 1)) == 1 && c != '\n')
        bytes += c;
    // End of input or a read error with nothing read returns false. A last line without a newline
    // still counts, and a trailing CR is dropped.
    if (got != 1 && bytes.isEmpty())
        return false;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromUtf8(bytes);
    return true;
}

// Reads one line from the terminal with echo switched off.
bool readHidden(int tty, const char* prompt, QString& line)
{
    struct termios saved;
    if (tcgetattr(tty, &saved) != 0)
        return false;
    struct termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(tty, TCSAFLUSH, &quiet);
    const QByteArray text(prompt);
    const bool ok =
        writeFully(tty, text.constData(), size_t(text.size())) && readLineFrom(tty, line);
    // The saved settings are restored whether or not reading succeeded. The newline is written
    // because the user's Enter was not echoed.
    tcsetattr(tty, TCSAFLUSH, &saved);
    writeFully(tty, "\n", 1);
    return ok;
}
} // namespace

int usageError(QTextStream& err, const char* command, const QString& message)
{
    err << "tarnwick-cli " << command << ": " << message << "\n";
    for (const CliCommand& known : cliCommands())
        if (qstrcmp(known.name, command) == 0)
            err << "usage: tarnwick-cli " << known.name << " " << known.synopsis << "\n";
    return 2;
}

bool readLine(QString& line)
{
    return readLineFrom(STDIN_FILENO, line);
}

bool askYesNo(QTextStream& err, const QString& question)
{
    err << question << " [y/N] ";
    err.flush();
    QString answer;
    // Only an answer beginning with y or Y counts as yes; empty input or end of input means no.
    return readLine(answer) && answer.trimmed().startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
}

bool readPassPhrase(bool fromStdin, bool confirm, QTextStream& err, QString& passPhrase)
{
    if (fromStdin) {
        if (readLine(passPhrase))
            return true;
        err << "tarnwick-cli: no pass phrase on the standard input\n";
        return false;
    }
    FileDescriptor tty(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!tty.isOpen() || !readHidden(tty.get(), "Pass phrase: ", passPhrase)) {
        err << "tarnwick-cli: no terminal to ask for the pass phrase (use --password-stdin)\n";
        return false;
    }
    QString again;
    if (confirm && (!readHidden(tty.get(), "Pass phrase again: ", again) || again != passPhrase)) {
        err << "tarnwick-cli: the pass phrases differ\n";
        return false;
    }
    return true;
}
} // namespace ToolCommandSupport
