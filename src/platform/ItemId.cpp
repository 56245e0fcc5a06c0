/*
 * Encodes and decodes ids of the kinds ItemId.h lists and takes the snapshot File ids carry.
 * makeId writes a one-id list in one allocation: count, kind, first part, a zero when a second
 * part or tail follows, then the terminator. DecodeItemId reads that layout back, splitting at the
 * payload's first zero and checking each kind's shape. StatItem fills a FileStat, using
 * WritableByMode against the cached user and groups for ReadOnly.
 */
#include "ItemId.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Fixed little-endian order, so the snapshot bytes do not depend on the host's byte order.
void putLE(std::uint8_t* out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

std::uint64_t getLE(const std::uint8_t* in)
{
    std::uint64_t value = 0;
    // Starts at the most significant byte: bytes 01 02 followed by zeros give 0x0201.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

PItemIDList makeId(ItemKind kind, QByteArrayView first, QByteArrayView second,
                   const std::uint8_t* tail, std::size_t tailSize)
{
    // Written straight into the new list: enumeration makes one of these per item.
    const bool separated = !second.isEmpty() || tail;
    // Three is the two count bytes and the kind; a File id for "a.txt" counts 3 + 5 + 1 + 0 + 17 =
    // 26, the 1 being the separator the tail brings.
    const std::size_t idSize =
        3 + std::size_t(first.size()) + (separated ? 1 : 0) + std::size_t(second.size()) + tailSize;
    if (idSize > 0xFFFF)
        return nullptr;
    auto* list = static_cast<PItemIDList>(ShellAlloc(idSize + 2));
    if (!list)
        return nullptr;
    std::uint8_t* out = list;
    *out++ = std::uint8_t(idSize & 0xFF);
    *out++ = std::uint8_t(idSize >> 8);
    *out++ = std::uint8_t(kind);
    const auto append = [&out](const void* data, std::size_t size) {
        if (size)
            std::memcpy(out, data, size);
        out += size;
    };
    append(first.data(), std::size_t(first.size()));
    if (separated)
        *out++ = 0;
    append(second.data(), std::size_t(second.size()));
    append(tail, tailSize);
    out[0] = 0;
    out[1] = 0;
    return list;
}

// The process never changes its identity, so it is asked once: a fill asks for every item,
// and each ask is a system call.
uid_t effectiveUser()
{
    static const uid_t user = geteuid();
    return user;
}

bool inGroups(unsigned gid)
{
    static const gid_t group = getegid();
    // getgroups(0, nullptr) gives the count and the second call fills the list; a failure's -1
    // becomes 0 through max, and the resize keeps only what was written.
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> list(std::size_t(std::max(0, getgroups(0, nullptr))));
        list.resize(std::size_t(std::max(0, getgroups(int(list.size()), list.data()))));
        return list;
    }();
    return gid == group || std::find(groups.begin(), groups.end(), gid) != groups.end();
}
} // namespace

bool DecodeItemId(PCItemIDList id, ItemIdView& out)
{
    const std::size_t size = IdSize(id);
    if (size < 3)
        return false;
    const auto* payload = id + 3;
    const std::size_t length = size - 3;
    // The first zero splits the payload; File and TrashItem need one, a Drive must have none.
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(payload, 0, length));
    out = ItemIdView();
    out.kind = ItemKind(id[2]);
    switch (out.kind) {
    case ItemKind::Home:
    case ItemKind::Computer:
    case ItemKind::Network:
    case ItemKind::Trash:
        return length == 0;
    case ItemKind::Drive:
        out.name = QByteArrayView(payload, qsizetype(length));
        return !zero && length > 0 && payload[0] == '/';
    case ItemKind::File: {
        // Exactly the separator and the 17 snapshot bytes must follow a non-empty name.
        if (!zero || zero == payload || std::size_t(payload + length - zero) != 1 + FileStatBytes)
            return false;
        out.name = QByteArrayView(payload, zero - payload);
        const std::uint8_t* stat = zero + 1;
        out.stat.flags = stat[0];
        out.stat.size = getLE(stat + 1);
        out.stat.mtimeNs = std::int64_t(getLE(stat + 9));
        // Keeps the name one entry of its folder, never a parent, itself or a path.
        return out.name != "." && out.name != ".." && !out.name.contains('/');
    }
    case ItemKind::TrashItem:
        if (!zero || zero == payload)
            return false;
        out.folder = QByteArrayView(payload, zero - payload);
        out.name = QByteArrayView(zero + 1, payload + length - zero - 1);
        return !out.name.isEmpty() && out.name != "." && out.name != ".." &&
               !out.name.contains('/') && !out.name.contains('\0') && out.folder.startsWith('/');
    }
    return false;
}

PItemIDList MakeVirtualId(ItemKind kind)
{
    return makeId(kind, {}, {}, nullptr, 0);
}

PItemIDList MakeDriveId(QByteArrayView mountPoint)
{
    return makeId(ItemKind::Drive, mountPoint, {}, nullptr, 0);
}

PItemIDList MakeFileId(QByteArrayView name, const FileStat& stat)
{
    std::uint8_t tail[FileStatBytes];
    tail[0] = stat.flags;
    putLE(tail + 1, stat.size);
    putLE(tail + 9, std::uint64_t(stat.mtimeNs));
    return makeId(ItemKind::File, name, {}, tail, sizeof tail);
}

PItemIDList MakeTrashItemId(QByteArrayView trashDir, QByteArrayView name)
{
    return makeId(ItemKind::TrashItem, trashDir, name, nullptr, 0);
}

bool WritableByMode(unsigned mode, unsigned uid, unsigned gid)
{
    if (uid == effectiveUser())
        return mode & S_IWUSR;
    if (inGroups(gid))
        return mode & S_IWGRP;
    return mode & S_IWOTH;
}

int StatItem(int dirFd, const char* name, bool readOnlyVolume, FileStat& out)
{
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    out = FileStat();
    if (S_ISLNK(st.st_mode)) {
        out.flags |= FileStat::Link;
        // The item stands for its target; a dangling link keeps its own data.
        struct stat target;
        // Follows the link this time; when that fails st keeps the link's own data.
        if (fstatat(dirFd, name, &target, 0) == 0)
            st = target;
        else
            out.flags |= FileStat::Dangling;
    }
    if (S_ISDIR(st.st_mode)) {
        out.flags |= FileStat::Folder;
        // A directory's link count is 2 plus one per subdirectory (its .. entry), so 2 means none
        // where the file system keeps that count.
        if (st.st_nlink == 2)
            out.flags |= FileStat::NoSubfolders;
    } else {
        out.size = std::uint64_t(st.st_size);
    }
    if (readOnlyVolume || !WritableByMode(st.st_mode, st.st_uid, st.st_gid))
        out.flags |= FileStat::ReadOnly;
    // Seconds and nanoseconds joined: 1 s and 500000000 ns give 1500000000.
    out.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return 0;
}
