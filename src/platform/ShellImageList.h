#pragma once

#include "IdList.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

// The one image list of the process: every item's icon is an index into it. Icons are
// named after the desktop icon theme (content-type icons for files) and loaded on first
// use, so indexes can be computed without a GUI. Index 0 is the generic file icon.
// Overlays: 1 is the share emblem, 2 the symbolic-link emblem.
class ShellImageList
{
public:
    static ShellImageList& instance();

    // The image of an absolute list; open asks for the open-folder image of folders.
    int iconIndexOf(PCItemIDList absIdList, bool open);

    // The index of a theme icon name, added on first use.
    int indexOfIconName(const QString& name);
    QString iconName(int index) const;
    int count() const { return int(m_names.size()); }

    // The icon at an index (the generic file icon for an unknown index or a missing theme
    // icon); needs a GUI application.
    QIcon icon(int index);
    // The icon with overlay 1 or 2 drawn on its lower left quarter (the icon alone for
    // other overlays or when the theme has no such emblem); made once per pair.
    QIcon icon(int index, int overlay);

    // The image index of overlay 1 (share) or 2 (link); -1 for others.
    int overlayIndex(int overlay);

private:
    ShellImageList();

    QList<QString> m_names;
    QHash<QString, int> m_indexes;
    QHash<int, QIcon> m_icons;
    QHash<qint64, QIcon> m_overlaid;
};
