/*
 * Connects a TZipComponent to the command line. It makes the component unattended, routes its
 * messages to err, counts reported errors, and decides success from that count together with the
 * component's final ErrorCode. It also reads a --password-stdin password.
 */
#include "ZipCommandSupport.h"

#include <QFile>

CliZipRun::CliZipRun(TZipComponent& zip, QTextStream& err) : zip_(zip)
{
    // ErrorCode is reset so that a code left over from earlier use does not count against this
    // run.
    zip.Unattended = true;
    zip.ErrorCode = 0;
    // Errors and the component's own messages; progress notes of spanning stay quiet.
    zip.OnMessage = [this, &err](int code, const QString& text) {
        if (code != 0)
            ++libraryErrors_;
        // Messages with code 0 are printed only when they are the component's current
        // ErrorMessage; other informational text is dropped.
        if (code != 0 || text == zip_.ErrorMessage) {
            err << text << "\n";
            err.flush();
        }
    };
}

bool CliZipRun::succeeded() const
{
    const int code = zip_.ErrorCode;
    const bool componentError =
        code != 0 && code != ZipMsg::StructureWarning && code != ZipMsg::GarbageWarning;
    return libraryErrors_ == 0 && !componentError;
}

QString readPasswordFromStdin()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    // Trailing line ends are stripped, both \n and \r, so "secret\r\n" becomes "secret". An open
    // failure or empty input gives an empty password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}
