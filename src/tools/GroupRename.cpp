#include "GroupRename.h"

#include "ToolTexts.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Moves a file to a new name unless that name exists. RENAME_NOREPLACE makes the check and
// the move one step; file systems without it get a hard link and an unlink, which refuses
// an existing name just the same.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    if (::unlink(from.constData()) != 0) {
        ::unlink(to.constData());
        return false;
    }
    return true;
}
} // namespace

ExtensionInput prepareExtension(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return {QString(), ToolTexts::noNewExtension};
    return {typed.startsWith(QLatin1Char('.')) ? typed.mid(1) : typed, QString()};
}

QString renamedFileName(const QString& name, const QString& extension, ExtensionRule rule)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (rule == ExtensionRule::Add || dot < 0)
        return name + QLatin1Char('.') + extension;
    return name.left(dot + 1) + extension;
}

int runGroupRename(const QStringList& files, const QString& extension, ExtensionRule rule,
                   const ToolCallbacks& callbacks)
{
    int renamed = 0;
    for (const QString& file : files) {
        if (callbacks.stopRequested())
            break;
        const QFileInfo info(file);
        const QString name = info.fileName();
        const QString newName = renamedFileName(name, extension, rule);
        // A name that already ends in the extension is left as it is.
        const bool done =
            (newName == name && (info.exists() || info.isSymLink())) ||
            (!newName.contains(QLatin1Char('/')) &&
             renameWithoutReplacing(QFile::encodeName(file),
                                    QFile::encodeName(info.path() + QLatin1Char('/') + newName)));
        if (done)
            callbacks.report(ToolTexts::filesRenamed + QString::number(++renamed));
        else
            callbacks.fail(ToolTexts::unableToRename + name);
    }
    return renamed;
}
