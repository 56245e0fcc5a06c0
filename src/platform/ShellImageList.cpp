/*
 * Maps absolute ID lists to theme icon names, and gives each distinct name a stable index in an
 * append-only list together with a name-to-index hash. Indexes therefore cost no image loading.
 * Images are loaded from the theme only when icon() asks, and they are cached per index, or per
 * index and overlay when an emblem is drawn over them.
 */
#include "ShellImageList.h"

#include "FileTypes.h"
#include "ItemId.h"
#include "ShellFolder.h"
#include "Volumes.h"

#include <QFile>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>

#include <fcntl.h>

namespace {
const QString genericFile = QStringLiteral("text-x-generic");

// Fixed disks and any type not named here share the hard-disk icon.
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
    // Folders are recognised by their stat; files by content type, which gets the item's full
    // native path.
    if (view.stat.isFolder())
        return open ? QStringLiteral("folder-open") : QStringLiteral("folder");
    const QMimeType type = ContentTypeOfFile(view.name, view.stat, NativePathFromIdList(absIdList));
    const QString name = type.iconName();
    // Falls back to the type's generic icon name when the specific one is empty.
    return name.isEmpty() ? type.genericIconName() : name;
}
// Overlays for themes without emblems: a framed white square with an arrow for links and
// a dot for shared items.
void drawPlainEmblem(QPainter& painter, const QRect& corner, int overlay)
{
    // The half-pixel inset puts the 1-pixel pen on pixel centres so the frame stays inside the
    // corner.
    const QRectF box = QRectF(corner).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    // Insetting by a quarter on each side leaves the middle half of the box for the mark.
    const QRectF inside =
        box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
    painter.setBrush(Qt::black);
    // Overlay 2 draws a diagonal line with a triangular head at its top-right end; any other
    // overlay draws a filled dot.
    if (overlay == 2) {
        painter.drawLine(inside.bottomLeft(), inside.topRight());
        painter.drawPolygon(
            QPolygonF({inside.topRight(), inside.center() + QPointF(0, -inside.height() / 2),
                       inside.center() + QPointF(inside.width() / 2, 0)}));
    } else {
        painter.drawEllipse(inside);
    }
}
} // namespace

ShellImageList& ShellImageList::instance()
{
    static ShellImageList list;
    return list;
}

ShellImageList::ShellImageList()
{
    // Registering the generic file icon first makes it index 0, the fallback of every lookup that
    // fails.
    indexOfIconName(genericFile);
}

int ShellImageList::indexOfIconName(const QString& name)
{
    // Known names keep their index; a new name is appended and gets the next index.
    const auto found = m_indexes.constFind(name);
    if (found != m_indexes.constEnd())
        return *found;
    m_names.append(name);
    m_indexes.insert(name, int(m_names.size() - 1));
    return int(m_names.size() - 1);
}

QString ShellImageList::iconName(int index) const
{
    // An index outside the list reads as the generic file icon.
    return m_names.value(index, genericFile);
}

int ShellImageList::iconIndexOf(PCItemIDList absIdList, bool open)
{
    // The empty list is the desktop.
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
        // Refreshes the stored stat from the item's current path in the trash when stat succeeds;
        // otherwise the stored one is used.
        if (StatItem(AT_FDCWD, NativePathFromIdList(absIdList).constData(), false, stat) == 0)
            view.stat = stat;
        return indexOfIconName(fileIconName(view, absIdList, open));
    }
    }
    return 0;
}

QIcon ShellImageList::icon(int index)
{
    // An out-of-range index falls back to 0, the generic icon.
    if (index < 0 || index >= m_names.size())
        index = 0;
    auto found = m_icons.find(index);
    if (found == m_icons.end()) {
        QIcon icon = QIcon::fromTheme(m_names[index]);
        if (icon.isNull())
            icon = QIcon::fromTheme(genericFile);
        // The chosen image, fallback included, is cached under the index asked for.
        found = m_icons.insert(index, icon);
    }
    return *found;
}

QIcon ShellImageList::icon(int index, int overlay)
{
    const QIcon base = icon(index);
    const int emblemIndex = overlayIndex(overlay);
    if (emblemIndex < 0)
        return base;
    // Packs the index above the low 8 bits and puts the overlay in them; index 5 with overlay 2
    // gives 0x502.
    const qint64 key = (qint64(index) << 8) | overlay;
    auto found = m_overlaid.find(key);
    if (found == m_overlaid.end()) {
        // Emblem names live in the same name list, so m_names[emblemIndex] is their theme name.
        const QIcon emblem = QIcon::fromTheme(m_names[emblemIndex]);
        QIcon composed;
        // The small and the large images.
        for (const int size : {16, 32}) {
            QPixmap canvas(size, size);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            base.paint(&painter, canvas.rect());
            // The lower-left quarter: for size 32 the rectangle is x 0, y 16, 16 by 16.
            const QRect corner(0, size / 2, size / 2, size / 2);
            if (emblem.isNull())
                drawPlainEmblem(painter, corner, overlay);
            else
                emblem.paint(&painter, corner);
            painter.end();
            // Both sizes go into one icon, so views of either size pick their own image.
            composed.addPixmap(canvas);
        }
        found = m_overlaid.insert(key, composed);
    }
    return *found;
}

int ShellImageList::overlayIndex(int overlay)
{
    // Asking for an emblem registers its name, so the name list also grows here.
    if (overlay == 1)
        return indexOfIconName(QStringLiteral("emblem-shared"));
    if (overlay == 2)
        return indexOfIconName(QStringLiteral("emblem-symbolic-link"));
    return -1;
}
