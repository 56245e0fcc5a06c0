/*
 * Parses the touch command's arguments, checks the date and the file list, and hands the files to
 * runFileDate with one fixed moment. Every problem reported through the error callback is printed
 * and counted, and the count decides the exit status.
 */
#include "TouchCommand.h"

#include "ToolCommandSupport.h"
#include "tools/FileAccess.h"
#include "tools/FileDate.h"

int runTouchCommand(const QStringList& arguments, QTextStream&, QTextStream& err)
{
    QString dateText;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--date")) {
            // The index moves past --date here, so the value is never read again as an option or a
            // file. A trailing --date with nothing after it is a usage error.
            if (++i == arguments.size())
                return ToolCommandSupport::usageError(err, "touch", "--date needs a date");
            dateText = arguments.at(i);
        } else if (argument.startsWith(QLatin1String("--"))) {
            // Only double-dash arguments are options; anything else, a single-dash word included,
            // is taken as a file.
            return ToolCommandSupport::usageError(err, "touch", "unknown option " + argument);
        } else {
            files << argument;
        }
    }
    if (dateText.isEmpty())
        return ToolCommandSupport::usageError(err, "touch", "no date given (--date)");
    // The text must match this pattern exactly, seconds included; anything else gives an invalid
    // QDateTime and a usage error.
    const QDateTime moment = QDateTime::fromString(dateText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        return ToolCommandSupport::usageError(err, "touch", "not a date: " + dateText);
    if (files.isEmpty())
        return ToolCommandSupport::usageError(err, "touch", "no files given");

    // The list passed on is what withoutFolders returns, not the arguments as typed.
    files = withoutFolders(files);
    int failures = 0;
    ToolCallbacks callbacks;
    callbacks.error = [&](const QString& message) {
        err << message << Qt::endl;
        ++failures;
    };
    runFileDate(files, moment, callbacks);
    // Exit status 1 when at least one error was reported, 0 otherwise; usage errors have already
    // returned 2.
    return failures > 0 ? 1 : 0;
}
