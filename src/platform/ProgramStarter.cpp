/*
 * Finds and starts external programs for the frame's commands. A name is resolved against a
 * working folder when it contains a slash, and otherwise on PATH. Terminal windows are built by
 * picking flags for the detected terminal, optionally wrapping the command in a sh script that
 * waits for Enter. Each start goes through launchProgram or Launch.
 */
#include "ProgramStarter.h"

#include "StartProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
bool launchProgram(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory)
{
    return Launch({LaunchRequest::Program, program, arguments, workingDirectory});
}

bool isExecutableFile(const QFileInfo& info)
{
    return info.isFile() && info.isExecutable();
}

// An executable named by path (relative ones against the working folder) or found on PATH.
QString findProgram(const QString& name, const QString& workingDirectory)
{
    if (name.isEmpty())
        return {};
    // Example: "./run.sh" with working folder /tmp resolves to /tmp/run.sh, which must be an
    // executable regular file; "ls" is looked up on PATH instead.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(QDir(workingDirectory).absoluteFilePath(name));
        return isExecutableFile(info) ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

// Returns the first name found on PATH, so the list order is the order of preference; empty when
// none is found.
QString firstInstalled(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (QString path = QStandardPaths::findExecutable(QLatin1String(name)); !path.isEmpty())
            return path;
    return {};
}

// How a terminal is told to run a command and to open maximized. x-terminal-emulator and
// $TERMINAL are looked at through their links, so the flags of the real program are used.
struct TerminalFlags
{
    QStringList execute;
    QStringList maximize;
};

TerminalFlags terminalFlags(const QString& terminal)
{
    // Symbolic links are resolved first, so a link to gnome-terminal gets "--"; a path that does
    // not exist resolves to an empty name and gets the default flags.
    const QString name = QFileInfo(QFileInfo(terminal).canonicalFilePath()).fileName();
    if (name.startsWith(QLatin1String("gnome-terminal")))
        return {{QStringLiteral("--")}, {QStringLiteral("--maximize")}};
    if (name.startsWith(QLatin1String("xfce4-terminal")))
        return {{QStringLiteral("-x")}, {QStringLiteral("--maximize")}};
    if (name.contains(QLatin1String("xterm")))
        return {{QStringLiteral("-e")}, {QStringLiteral("-maximized")}};
    // Any other terminal gets -e and no maximize flag, so maximized has no effect for it.
    return {{QStringLiteral("-e")}, {}};
}

bool startInTerminal(const QStringList& command, const QString& workingDirectory, bool maximized)
{
    const QString terminal = TerminalProgram();
    if (terminal.isEmpty())
        return false;
    const TerminalFlags flags = terminalFlags(terminal);
    QStringList arguments;
    if (maximized)
        arguments << flags.maximize;
    // Example: gnome-terminal, maximized, running [sh] gets the arguments --maximize -- sh.
    arguments << flags.execute << command;
    return launchProgram(terminal, arguments, workingDirectory);
}

// Runs a command in a terminal whose window waits for Enter after the command ends, so that
// its output can be read. A plain sh waits, whatever the command is.
bool startInTerminalAndWait(const QStringList& command, const QString& workingDirectory,
                            bool maximized)
{
    // The command words follow the script as $1 onwards, with "sh" as $0, and "$@" runs them
    // without splitting them again; the prompt and read run whatever the command's exit status.
    static const QString waitAfter =
        QStringLiteral("\"$@\"; printf '\\n%s' 'Press Enter to close this window.'; read _");
    return startInTerminal(QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), waitAfter,
                                       QStringLiteral("sh")} +
                               command,
                           workingDirectory, maximized);
}

// Whether an executable is a console program: a compiled program that names no display
// library. Scripts count as graphical, since desktop launchers are often scripts.
bool isConsoleProgram(const QString& path)
{
    QFile file(path);
    // Files that cannot be opened, or are shorter than the four-byte magic, count as graphical.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4)
        return false;
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return false;
    const QByteArrayView content(bytes, file.size());
    // Only ELF binaries can be console programs; the whole mapped file is then searched for the
    // listed library names, and any match makes it graphical.
    if (!content.startsWith("\x7f"
                            "ELF"))
        return false;
    for (const char* library :
         {"libX11.so", "libxcb.so", "libwayland-client.so", "libgtk-", "libgdk-", "libQt5Gui.so",
          "libQt6Gui.so", "libSDL2", "libGL.so", "libEGL.so"})
        if (content.contains(library))
            return false;
    return true;
}
} // namespace

bool ShellExecuteOpen(const QString& file, const QString& parameters,
                      const QString& workingDirectory)
{
    if (file.isEmpty())
        return false;
    // A plain name is tried in the working folder before PATH; for example, an existing
    // "notes.txt" in /home/a opens /home/a/notes.txt with its default application, and a folder
    // takes the same path since it is not a regular file.
    const QFileInfo local(QDir(workingDirectory).absoluteFilePath(file));
    if (local.exists() && !isExecutableFile(local))
        return Launch({LaunchRequest::Document, local.absoluteFilePath(), {}, {}});
    // A name containing a slash that is not a local executable is not looked up on PATH, so it
    // fails.
    const QString program = isExecutableFile(local) ? local.absoluteFilePath()
                            : file.contains(QLatin1Char('/'))
                                ? QString()
                                : QStandardPaths::findExecutable(file);
    if (program.isEmpty())
        return false;
    const QStringList arguments = QProcess::splitCommand(parameters);
    // A console program gets a window of its own to show its output in.
    if (isConsoleProgram(program) && !TerminalProgram().isEmpty())
        return startInTerminalAndWait(QStringList{program} + arguments, workingDirectory, false);
    return launchProgram(program, arguments, workingDirectory);
}

bool WinExec(const QString& commandLine, const QString& workingDirectory)
{
    // Example: "ls -l /tmp" starts ls found on PATH with the arguments -l and /tmp.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    const QString program = findProgram(arguments.takeFirst(), workingDirectory);
    if (program.isEmpty())
        return false;
    return launchProgram(program, arguments, workingDirectory);
}

QString UserShell()
{
    const QString shell = qEnvironmentVariable("SHELL");
    return shell.isEmpty() ? QStringLiteral("/bin/sh") : shell;
}

QString TerminalProgram()
{
    // $TERMINAL may carry arguments, but only its first word is looked up and returned; a value
    // that cannot be resolved falls back to the installed list.
    const QStringList chosen = QProcess::splitCommand(qEnvironmentVariable("TERMINAL"));
    if (!chosen.isEmpty())
        if (QString path = findProgram(chosen.first(), {}); !path.isEmpty())
            return path;
    return firstInstalled(
        {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"});
}

bool RunInTerminal(const QString& command, const QString& workingDirectory, bool maximized)
{
    return startInTerminalAndWait({UserShell(), QStringLiteral("-c"), command}, workingDirectory,
                                  maximized);
}

bool OpenTerminal(const QString& workingDirectory)
{
    // The shell is started without the waiting wrapper, so the window closes when the shell exits.
    return startInTerminal({UserShell()}, workingDirectory, false);
}

QString CalculatorProgram()
{
    return firstInstalled({"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"});
}

bool StartControlPanel()
{
    const QString program = firstInstalled(
        {"gnome-control-center", "systemsettings", "xfce4-settings-manager", "lxqt-config"});
    return !program.isEmpty() && launchProgram(program, {}, {});
}
