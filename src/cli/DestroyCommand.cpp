/*
 * Runs the destroy command. It collects the file arguments and --yes, filters them through
 * withoutFolders, and asks one question naming the file count and the copy-on-write file systems.
 * It then calls runDestroy, whose shared-contents callback asks again per file unless --yes was
 * given.
 */
#include "DestroyCommand.h"

#include "ToolCommandSupport.h"
#include "tools/DestroyFiles.h"
#include "tools/FileAccess.h"

int runDestroyCommand(const QStringList& arguments, QTextStream&, QTextStream& err)
{
    bool yes = false;
    QStringList paths;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--yes"))
            yes = true;
        else if (argument.startsWith(QLatin1String("--")))
            return ToolCommandSupport::usageError(err, "destroy", "unknown option " + argument);
        else
            paths << argument;
    }
    if (paths.isEmpty())
        return ToolCommandSupport::usageError(err, "destroy", "no files given");

    const QStringList files = withoutFolders(paths);
    // A declined first question returns 1 before runDestroy is called.
    if (!yes && !ToolCommandSupport::askYesNo(
                    err, destroyQuestion(files.size(), copyOnWriteFileSystems(files))))
        return 1;

    DestroyOptions options;
    options.confirmSharedContents = [&err, yes](const QString& path, qint64 otherNames) {
        return yes || ToolCommandSupport::askYesNo(err, sharedContentsQuestion(path, otherNames));
    };
    ToolCallbacks callbacks;
    callbacks.error = [&err](const QString& message) {
        err << message << Qt::endl;
    };
    const DestroyResult result = runDestroy(files, options, callbacks);
    // The status is 0 only when both the failed and kept counts are zero.
    return result.failed > 0 || result.kept > 0 ? 1 : 0;
}
