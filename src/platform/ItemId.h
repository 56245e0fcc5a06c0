#pragma once

#include "IdList.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// The bytes of one id of our namespace: a kind byte, then the kind's payload.
//   Home, Computer, Network, Trash: nothing (items of the desktop)
//   Drive: the mount point, UTF-8 (items of Computer and Network)
//   File: the file name bytes, a zero byte, then a FileStat snapshot taken when the id was
//         made (items of the desktop directory, drives, Home and file-system folders)
//   TrashItem: the trash directory, a zero byte, the name inside its "files" folder
// The snapshot lets a folder answer attributes and sort by size or date without touching
// the disk; as part of the id's bytes, it also makes a changed file compare as a new item
// in a bytewise refresh. Names are kept as the raw bytes the file system gave.
enum class ItemKind : std::uint8_t {
    Home = 1,
    Computer = 2,
    Network = 3,
    Trash = 4,
    Drive = 5,
    File = 6,
    TrashItem = 7,
};

// What enumeration learnt about a file-system item.
struct FileStat
{
    enum Flags : std::uint8_t {
        Folder = 1,       // a directory, or a symbolic link to one
        Link = 2,         // a symbolic link
        Dangling = 4,     // a symbolic link whose target is missing
        NoSubfolders = 8, // a directory whose link count says it holds no directories
        ReadOnly = 16,    // we may not write it (permission bits or a read-only volume)
    };
    std::uint8_t flags = 0;
    std::uint64_t size = 0;   // of the target for links; 0 for folders
    std::int64_t mtimeNs = 0; // modification time, nanoseconds since 1970 (UTC)

    bool isFolder() const { return flags & Folder; }
};

constexpr std::size_t FileStatBytes = 17;

// One decoded id; the views point into the id's bytes.
struct ItemIdView
{
    ItemKind kind = ItemKind::File;
    QByteArrayView name;   // file name, mount point, or trash file name
    QByteArrayView folder; // TrashItem: the trash directory
    FileStat stat;         // File only
};

// Decodes the first id of a list; false for the terminator or bytes that are not ours.
bool DecodeItemId(PCItemIDList id, ItemIdView& out);

// New one-id lists.
PItemIDList MakeVirtualId(ItemKind kind);
PItemIDList MakeDriveId(QByteArrayView mountPoint);
PItemIDList MakeFileId(QByteArrayView name, const FileStat& stat);
PItemIDList MakeTrashItemId(QByteArrayView trashDir, QByteArrayView name);

// Reads the snapshot of a name inside a directory (AT_FDCWD with an absolute name works
// too); `readOnlyVolume` marks every item read-only. Returns 0 or an errno.
int StatItem(int dirFd, const char* name, bool readOnlyVolume, FileStat& out);

// Whether the permission bits let this process write an item with that mode and owner.
bool WritableByMode(unsigned mode, unsigned uid, unsigned gid);
