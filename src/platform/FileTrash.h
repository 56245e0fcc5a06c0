#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Moving items into the freedesktop trash. Items on the home folder's volume go to
// $XDG_DATA_HOME/Trash; others to their volume's $topdir/.Trash/$uid when $topdir/.Trash is
// a real folder with the sticky bit, else to $topdir/.Trash-$uid.
//
// The info file is created first, exclusively, then the item is moved; a trashed name never
// replaces an earlier one, and a name too long for its info file is shortened (the info
// file keeps the full original path).

struct TrashTarget
{
    QByteArray trashDir; // holds files/ and info/
    QByteArray topDir;   // the volume's top for relative paths; empty for the home trash
};

// The trash folder for an item, created when missing. False with a reason when the item's
// volume offers no usable trash folder.
bool FindTrashFor(const QByteArray& path, TrashTarget& out, QString& reason);

// The trash folder of a volume whose top folder is `top`, created when missing.
bool VolumeTrash(const QByteArray& top, TrashTarget& out);

// The text of an info file for an item trashed at `when`.
QByteArray TrashInfoText(const QByteArray& path, const QByteArray& topDir, const QDateTime& when);

// Moves one item to the trash. On success `trashedName` is its name in files/ and info/.
// An item already in the trash's files/ is refused.
bool MoveToTrash(const QByteArray& path, QByteArray& trashedName, QString& reason);
