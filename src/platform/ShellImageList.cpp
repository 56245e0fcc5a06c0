#include "ShellImageList.h"

#include "FileTypes.h"
#include "ItemId.h"
#include "ShellFolder.h"
#include "Volumes.h"

#include <QFile>

#include <fcntl.h>

namespace {
const QString genericFile = QStringLiteral("text-x-generic");

QString driveIconName(DriveType type)
{
    switch (type) {
    case DriveType::Removable:
        return QStringLiteral("drive-removable-media");
    case DriveType::CdRom:
        return QStringLiteral("media-optical");
    case DriveType::Remote:
        return QStringLiteral("folder-remote");
    default:
        return QStringLiteral("drive-harddisk");
    }
}

QString fileIconName(const ItemIdView& view, PCItemIDList absIdList, bool open)
{
    if (view.stat.isFolder())
        return open ? QStringLiteral("folder-open") : QStringLiteral("folder");
    const QMimeType type = ContentTypeOfFile(view.name, view.stat, NativePathFromIdList(absIdList));
    const QString name = type.iconName();
    return name.isEmpty() ? type.genericIconName() : name;
}
} // namespace

ShellImageList& ShellImageList::instance()
{
    static ShellImageList list;
    return list;
}

ShellImageList::ShellImageList()
{
    indexOfIconName(genericFile);
}

int ShellImageList::indexOfIconName(const QString& name)
{
    const auto found = m_indexes.constFind(name);
    if (found != m_indexes.constEnd())
        return *found;
    m_names.append(name);
    m_indexes.insert(name, int(m_names.size() - 1));
    return int(m_names.size() - 1);
}

QString ShellImageList::iconName(int index) const
{
    return m_names.value(index, genericFile);
}

int ShellImageList::iconIndexOf(PCItemIDList absIdList, bool open)
{
    if (!absIdList || IdSize(absIdList) == 0)
        return indexOfIconName(QStringLiteral("user-desktop"));
    ItemIdView view;
    if (!DecodeItemId(LastId(absIdList), view))
        return 0;
    switch (view.kind) {
    case ItemKind::Home:
        return indexOfIconName(QStringLiteral("user-home"));
    case ItemKind::Computer:
        return indexOfIconName(QStringLiteral("computer"));
    case ItemKind::Network:
        return indexOfIconName(QStringLiteral("network-workgroup"));
    case ItemKind::Trash:
        return indexOfIconName(QStringLiteral("user-trash"));
    case ItemKind::Drive:
        return indexOfIconName(
            driveIconName(GetDriveType(QFile::decodeName(view.name.toByteArray()))));
    case ItemKind::File:
        return indexOfIconName(fileIconName(view, absIdList, open));
    case ItemKind::TrashItem: {
        FileStat stat;
        if (StatItem(AT_FDCWD, NativePathFromIdList(absIdList).constData(), false, stat) == 0)
            view.stat = stat;
        return indexOfIconName(fileIconName(view, absIdList, open));
    }
    }
    return 0;
}

QIcon ShellImageList::icon(int index)
{
    if (index < 0 || index >= m_names.size())
        index = 0;
    auto found = m_icons.find(index);
    if (found == m_icons.end()) {
        QIcon icon = QIcon::fromTheme(m_names[index]);
        if (icon.isNull())
            icon = QIcon::fromTheme(genericFile);
        found = m_icons.insert(index, icon);
    }
    return *found;
}

int ShellImageList::overlayIndex(int overlay)
{
    if (overlay == 1)
        return indexOfIconName(QStringLiteral("emblem-shared"));
    if (overlay == 2)
        return indexOfIconName(QStringLiteral("emblem-symbolic-link"));
    return -1;
}
