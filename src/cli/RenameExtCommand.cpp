/*
 * Runs the rename-ext command. The first non-option argument is the extension, checked by
 * prepareExtension; the rest are files, passed through withoutFolders to runGroupRename with the
 * replace rule, or the add rule with --add. The renamed count goes to out.
 */
#include "RenameExtCommand.h"

#include "ToolCommandSupport.h"
#include "tools/FileAccess.h"
#include "tools/GroupRename.h"
#include "tools/ToolTexts.h"

int runRenameExtCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    ExtensionRule rule = ExtensionRule::Replace;
    QStringList rest;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--add"))
            rule = ExtensionRule::Add;
        else if (argument.startsWith(QLatin1String("--")))
            return ToolCommandSupport::usageError(err, "rename-ext", "unknown option " + argument);
        else
            rest << argument;
    }
    if (rest.isEmpty())
        return ToolCommandSupport::usageError(err, "rename-ext", "no extension given");
    const ExtensionInput input = prepareExtension(rest.takeFirst());
    if (!input.error.isEmpty()) {
        err << input.error << "\n";
        return 2;
    }
    const QStringList files = withoutFolders(rest);
    ToolCallbacks callbacks;
    callbacks.error = [&err](const QString& message) {
        err << message << Qt::endl;
    };
    const int renamed = runGroupRename(files, input.extension, rule, callbacks);
    out << ToolTexts::filesRenamed << renamed << "\n";
    // The status is 0 only when every file left after filtering was renamed; for example, 3
    // renamed out of 4 gives 1.
    return renamed == files.size() ? 0 : 1;
}
