/*
 * Presents a local directory as a shell folder. Enumeration reads raw directory records with
 * getdents64 into a fixed buffer and passes each entry to listedItem, which filters hidden names
 * and unwanted kinds before and after one stat and then builds an item id. Attribute,
 * display-name, binding and rename requests decode an item id and answer from its stored stat
 * snapshot, going back to the disk only for validation, the lazily loaded ".hidden" list and the
 * cached folder writability. Sorting happens either pair by pair through compareFileItems or in
 * bulk through RankIDs, which ranks the column values first and builds name collation keys only
 * for runs that stay tied.
 */
#include "FileSystemFolder.h"

#include "FileTypes.h"
#include "NameOrder.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <tuple>
#include <unistd.h>

namespace {
// Mirrors the record layout that getdents64 fills in. Each record is d_reclen bytes long and its
// name ends with a zero byte inside the record, so records are walked by adding d_reclen, never by
// the name length.
struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Whether enumeration with `flags` lists an entry of the directory `dirFd`, and its id when
// it does: S_OK, S_FALSE when the flags leave it out, or the error of its stat. `type` is
// the entry's d_type (DT_UNKNOWN when not known), which spares a stat of unwanted items;
// a zero byte must follow the name, which goes to fstatat as it is.
HRESULT listedItem(FileSystemFolder& folder, int dirFd, QByteArrayView name, unsigned char type,
                   std::uint32_t flags, bool readOnlyVolume, PItemIDList& out)
{
    // Cleared first so that every S_FALSE or error return leaves the caller no stale id.
    out = nullptr;
    const bool folders = flags & SHCONTF::FOLDERS;
    const bool files = flags & SHCONTF::NONFOLDERS;
    if (!(flags & SHCONTF::INCLUDEHIDDEN) && folder.isHiddenName(name))
        return S_FALSE;
    // Pre-filter by d_type before any stat. A directory is dropped when folders are not asked for,
    // and a known type that is neither directory nor link is dropped when files are not asked for.
    // Links and DT_UNKNOWN entries always go on to the stat, because only the stat can tell
    // whether they are folders.
    if ((type == DT_DIR && !folders) ||
        (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN && !files))
        return S_FALSE;
    FileStat stat;
    // A failed stat, for example of an entry removed after it was listed, returns its errno as an
    // HRESULT, and Next then skips the entry.
    if (const int error = StatItem(dirFd, name.data(), readOnlyVolume, stat))
        return HResultFromErrno(error);
    // Second filter, on the snapshot's kind; this settles links and entries whose d_type was
    // unknown.
    if (stat.isFolder() ? !folders : !files)
        return S_FALSE;
    out = MakeFileId(name, stat);
    // A null id is reported as E_OUTOFMEMORY, the one result that makes Next stop instead of
    // skipping the entry.
    return out ? S_OK : E_OUTOFMEMORY;
}

// Reads the directory in large batches; one id allocation per listed item.
class FileSystemEnum : public EnumIdList
{
public:
    // Takes ownership of fd, which the destructor closes. The shared_ptr keeps the folder, and
    // with it the ".hidden" cache used by isHiddenName, alive for as long as the enumerator
    // exists.
    FileSystemEnum(std::shared_ptr<FileSystemFolder> folder, int fd, std::uint32_t flags,
                   bool readOnlyVolume)
        : m_folder(std::move(folder)), m_fd(fd), m_flags(flags), m_readOnlyVolume(readOnlyVolume)
    {}
    ~FileSystemEnum() override { ::close(m_fd); }

    HRESULT Next(PItemIDList& item) override
    {
        item = nullptr;
        for (;;) {
            // The buffer is refilled only once every record from the last batch has been consumed;
            // a negative count is an error and zero means the end of the directory.
            if (m_pos >= m_end) {
                // getdents64 continues from the descriptor's own offset, so each call returns the
                // next batch, and a 32768-byte buffer usually holds many records per system call.
                const long read = syscall(SYS_getdents64, m_fd, m_buffer, sizeof m_buffer);
                if (read < 0)
                    return HResultFromErrno(errno);
                if (read == 0)
                    return S_FALSE;
                m_pos = 0;
                m_end = read;
            }
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(m_buffer + m_pos);
            m_pos += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            // The name is a view into the buffer, so its terminating zero stays right after it,
            // which listedItem needs for fstatat.
            const QByteArrayView nameView(name, qsizetype(std::strlen(name)));
            const HRESULT hr = listedItem(*m_folder, m_fd, nameView, entry->d_type, m_flags,
                                          m_readOnlyVolume, item);
            // Only out-of-memory ends the enumeration; S_FALSE and stat errors fall through to the
            // next record.
            if (hr == E_OUTOFMEMORY)
                return hr;
            if (hr == S_OK)
                return S_OK;
            // Left out, or gone since it was listed.
        }
    }

private:
    std::shared_ptr<FileSystemFolder> m_folder;
    int m_fd;
    std::uint32_t m_flags;
    bool m_readOnlyVolume;
    long m_pos = 0;
    long m_end = 0;
    // Eight-byte alignment lets the 64-bit fields be read through the struct pointer; the kernel
    // pads each d_reclen so that every following record stays aligned.
    alignas(8) char m_buffer[32768];
};

// A failing fstatvfs counts as a writable volume.
bool readOnlyVolume(int fd)
{
    struct statvfs info;
    return fstatvfs(fd, &info) == 0 && (info.f_flag & ST_RDONLY);
}
} // namespace

bool IsValidFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

FileSystemFolder::FileSystemFolder(PItemIDList absIdList, QByteArray nativePath)
    : ShellFolder(absIdList, std::move(nativePath))
{}

// Adds a slash only when one is missing: "/" with "a" gives "/a", and "/home" with "a" gives
// "/home/a".
QByteArray FileSystemFolder::childPath(QByteArrayView name) const
{
    QByteArray path = nativePath();
    if (!path.endsWith('/'))
        path += '/';
    return path.append(name);
}

// Requires this folder to be owned by a shared_ptr, because of shared_from_this. The directory is
// opened once, its descriptor passes to the enumerator, and the read-only volume check runs once
// per enumeration rather than once per item.
HRESULT FileSystemFolder::EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out)
{
    out.reset();
    const int fd = ::open(nativePath().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return HResultFromErrno(errno);
    out = std::make_unique<FileSystemEnum>(
        std::static_pointer_cast<FileSystemFolder>(shared_from_this()), fd, flags,
        readOnlyVolume(fd));
    return S_OK;
}

HRESULT FileSystemFolder::ItemOfName(QByteArrayView name, std::uint32_t flags, PItemIDList& out)
{
    out = nullptr;
    // Anything that is not a single path component is rejected before the disk is touched. The
    // same rules as enumeration then apply, so a hidden name without INCLUDEHIDDEN yields S_FALSE.
    if (name.isEmpty() || name.contains('/') || name.contains('\0') || name == "." || name == "..")
        return E_INVALIDARG;
    const int fd = ::open(nativePath().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return HResultFromErrno(errno);
    // The name as a C string for the stat.
    const QByteArray bytes = name.toByteArray();
    // DT_UNKNOWN forces the stat, since there is no directory record to pre-filter by.
    const HRESULT hr = listedItem(*this, fd, bytes, DT_UNKNOWN, flags, readOnlyVolume(fd), out);
    ::close(fd);
    return hr;
}

bool FileSystemFolder::isHiddenName(QByteArrayView name)
{
    // Dot names count as hidden without reading ".hidden".
    if (name.startsWith('.'))
        return true;
    if (!m_hiddenNames) {
        // Emplaced before the open, so a missing or unreadable ".hidden" becomes an empty list and
        // is not tried again by this folder object.
        m_hiddenNames.emplace();
        QFile file(QFile::decodeName(childPath(".hidden")));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    m_hiddenNames->push_back(line);
            // Sorted once, so that every later lookup can use binary_search.
            std::sort(m_hiddenNames->begin(), m_hiddenNames->end());
        }
    }
    return !m_hiddenNames->empty() &&
           std::binary_search(m_hiddenNames->begin(), m_hiddenNames->end(), name.toByteArray());
}

bool FileSystemFolder::folderWritable()
{
    // Computed once per folder object. The folder counts as writable only when its stat succeeds,
    // its mode grants write to this user, and its volume is not known to be read-only (a failing
    // statvfs does not count as read-only).
    if (!m_writable) {
        struct stat st;
        struct statvfs volume;
        m_writable =
            ::stat(nativePath().constData(), &st) == 0 &&
            WritableByMode(st.st_mode, st.st_uid, st.st_gid) &&
            !(::statvfs(nativePath().constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY));
    }
    return *m_writable;
}

HRESULT FileSystemFolder::fileAttributes(const ItemIdView& id, std::uint32_t asked,
                                         std::uint32_t& out)
{
    // VALIDATE re-stats the item by its full path only to check that it still exists; the fresh
    // result is discarded and the attributes still come from the id's snapshot.
    if (asked & SFGAO::VALIDATE) {
        FileStat now;
        if (const int error = StatItem(AT_FDCWD, childPath(id.name).constData(), false, now))
            return HResultFromErrno(error);
    }
    const FileStat& stat = id.stat;
    out = SFGAO::FILESYSTEM | SFGAO::CANCOPY | SFGAO::CANLINK | SFGAO::HASPROPSHEET;
    if (stat.isFolder())
        out |= SFGAO::FOLDER | SFGAO::DROPTARGET;
    // HASSUBFOLDER is granted unless the snapshot records that the folder has none.
    if (stat.isFolder() && !(stat.flags & FileStat::NoSubfolders))
        out |= SFGAO::HASSUBFOLDER;
    if (stat.flags & FileStat::Link)
        out |= SFGAO::LINK;
    if (stat.flags & FileStat::ReadOnly)
        out |= SFGAO::READONLY;
    // GHOSTED is worked out only when asked for, because it may read ".hidden".
    if ((asked & SFGAO::GHOSTED) && isHiddenName(id.name))
        out |= SFGAO::GHOSTED;
    // These three bits depend on the parent folder's writability, not on the item itself.
    if ((asked & (SFGAO::CANRENAME | SFGAO::CANMOVE | SFGAO::CANDELETE)) && folderWritable())
        out |= SFGAO::CANRENAME | SFGAO::CANMOVE | SFGAO::CANDELETE;
    // Only asked-for bits survive: asking for FOLDER and READONLY about a writable folder gives
    // just FOLDER.
    out &= asked | SFGAO::VALIDATE;
    return S_OK;
}

QString FileSystemFolder::fileDisplayName(const ItemIdView& id, std::uint32_t flags) const
{
    // The full path is used for the address bar, or for parsing outside the folder; otherwise only
    // the item's own name, decoded with the file name encoding.
    if ((flags & SHGDN::FORADDRESSBAR) ||
        ((flags & SHGDN::FORPARSING) && !(flags & SHGDN::INFOLDER)))
        return QFile::decodeName(childPath(id.name));
    return QFile::decodeName(id.name.toByteArray());
}

HRESULT FileSystemFolder::bindChild(const ItemIdView& id, IdListPtr childAbs,
                                    std::shared_ptr<ShellFolder>& out)
{
    if (id.kind != ItemKind::File)
        return E_INVALIDARG;
    // A non-folder item is refused with ENOTDIR; on success the new folder takes ownership of
    // childAbs.
    if (!id.stat.isFolder())
        return HResultFromErrno(ENOTDIR);
    out = std::make_shared<FileSystemFolder>(childAbs.release(), childPath(id.name));
    return S_OK;
}

const QString& FileSystemFolder::typeTextOf(const ItemIdView& id)
{
    // Folders and dangling links have types of their own, whatever their names say.
    if (id.stat.flags & (FileStat::Folder | FileStat::Dangling)) {
        // Folder and dangling-link texts are computed once per process from fixed stats, so every
        // folder and every dangling link shares one text.
        static const QString folder = TypeTextOfFile("x", FileStat{FileStat::Folder, 0, 0}, {});
        static const QString dangling =
            TypeTextOfFile("x", FileStat{FileStat::Link | FileStat::Dangling, 0, 0}, {});
        return id.stat.isFolder() ? folder : dangling;
    }
    // The transparent hash lets a string_view look up the map without allocating. References to
    // the map's values stay valid when it grows, because unordered_map never moves its nodes.
    const std::string_view name(id.name.data(), std::size_t(id.name.size()));
    auto found = m_typeTexts.find(name);
    if (found == m_typeTexts.end())
        found = m_typeTexts.emplace(std::string(name), TypeTextOfFile(id.name, id.stat, {})).first;
    return found->second;
}

int FileSystemFolder::compareFileItems(int column, const ItemIdView& a, const ItemIdView& b)
{
    int order = 0;
    switch (column) {
    case 1:
        order = a.stat.size < b.stat.size ? -1 : (a.stat.size > b.stat.size ? 1 : 0);
        break;
    case 2:
        order = CompareNames(typeTextOf(a), typeTextOf(b));
        break;
    case 3:
        order = a.stat.mtimeNs < b.stat.mtimeNs ? -1 : (a.stat.mtimeNs > b.stat.mtimeNs ? 1 : 0);
        break;
    default:
        break;
    }
    if (order != 0)
        return order;
    // Within a tie on the column, folders come before files.
    if (a.stat.isFolder() != b.stat.isFolder())
        return a.stat.isFolder() ? -1 : 1;
    return CompareFileNames(a.name, b.name);
}

namespace {
// Ranks of distinct texts in collation order, texts the collation finds equal alike.
QHash<QString, int> textRanks(const std::vector<const QString*>& texts)
{
    QHash<QString, int> ranks;
    // Inserting into the hash keeps each distinct text once.
    for (const QString* text : texts)
        ranks.insert(*text, 0);
    QStringList distinct = ranks.keys();
    std::sort(distinct.begin(), distinct.end(),
              [](const QString& a, const QString& b) { return CompareNames(a, b) < 0; });
    int rank = 0;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        // A rank is the index of the first text in its group of collation-equal texts: sorted
        // texts X, Y, Z, where X and Y compare equal, get ranks 0, 0 and 2.
        if (i > 0 && CompareNames(distinct[i - 1], distinct[i]) != 0)
            rank = int(i);
        ranks[distinct[i]] = rank;
    }
    return ranks;
}

// Orders a run of items that the column finds equal by their names, and ranks them: the
// run starts at `start` in the whole order, and equal names share the first one's rank.
void rankRunByName(int* run, std::size_t length, int start, const std::vector<ItemIdView>& views,
                   std::vector<int>& ranks)
{
    // All keys are packed into one buffer, and offsets[i] to offsets[i+1] bounds key i, which
    // avoids one allocation per name.
    QByteArray keys;
    std::vector<qsizetype> offsets(length + 1);
    for (std::size_t i = 0; i < length; ++i) {
        offsets[i] = keys.size();
        AppendFileNameKey(views[std::size_t(run[i])].name, keys);
    }
    offsets[length] = keys.size();
    const auto key = [&](int i) {
        const std::size_t at = std::size_t(i);
        return std::string_view(keys.constData() + offsets[at],
                                std::size_t(offsets[at + 1] - offsets[at]));
    };
    std::vector<int> positions(length);
    std::iota(positions.begin(), positions.end(), 0);
    // Keys are compared as raw bytes, which is the collation order AppendFileNameKey builds them
    // in.
    std::sort(positions.begin(), positions.end(), [&](int a, int b) { return key(a) < key(b); });
    // A copy is taken, because run is overwritten in its new order.
    const std::vector<int> items(run, run + length);
    for (std::size_t i = 0; i < length; ++i) {
        run[i] = items[std::size_t(positions[i])];
        const bool same = i > 0 && key(positions[i - 1]) == key(positions[i]);
        // Equal keys share the previous item's rank: a run starting at 5 whose names have keys k1
        // < k2 = k3 gets the ranks 5, 6 and 6.
        ranks[std::size_t(run[i])] = same ? ranks[std::size_t(run[i - 1])] : start + int(i);
    }
}
} // namespace

std::vector<int> FileSystemFolder::RankIDs(int column, const std::vector<PCItemIDList>& items)
{
    const std::size_t count = items.size();
    std::vector<ItemIdView> views(count);
    // Any null, undecodable, non-file or multi-level id sends the whole set to the base class
    // ranking.
    for (std::size_t i = 0; i < count; ++i)
        if (!items[i] || !DecodeItemId(items[i], views[i]) || views[i].kind != ItemKind::File ||
            IdSize(NextId(items[i])) != 0)
            return ShellFolder::RankIDs(column, items);

    // First by the column's own value and folders first; names only settle what that leaves
    // equal, so their keys are made only for those items.
    struct Key
    {
        // Only the field for the chosen column is filled in; the others stay 0, so the tuple
        // compares just the column value and then folder against file.
        std::uint64_t size = 0;
        int type = 0;
        std::int64_t mtime = 0;
        // False for folders, so folders sort before files.
        bool file = false;
        auto tie() const { return std::tie(size, type, mtime, file); }
    };
    std::vector<Key> keys(count);
    // Type texts become integer ranks in collation order, so comparing ranks gives the same order
    // as CompareNames.
    if (column == 2) {
        std::vector<const QString*> texts(count);
        for (std::size_t i = 0; i < count; ++i)
            texts[i] = &typeTextOf(views[i]);
        const QHash<QString, int> typeRanks = textRanks(texts);
        for (std::size_t i = 0; i < count; ++i)
            keys[i].type = typeRanks.value(*texts[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (column == 1)
            keys[i].size = views[i].stat.size;
        else if (column == 3)
            keys[i].mtime = views[i].stat.mtimeNs;
        keys[i].file = !views[i].stat.isFolder();
    }
    const auto keyOf = [&](int i) {
        return keys[std::size_t(i)].tie();
    };
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keyOf(a) < keyOf(b); });

    std::vector<int> ranks(count);
    // Walks runs of equal keys in sorted order. A single item's rank is its position; a longer run
    // is ordered and ranked by name from its first position, so a tie at positions 2 to 4 calls
    // rankRunByName with start 2.
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        while (end < count && keyOf(order[end]) == keyOf(order[begin]))
            ++end;
        if (end - begin == 1)
            ranks[std::size_t(order[begin])] = int(begin);
        else
            rankRunByName(order.data() + begin, end - begin, int(begin), views, ranks);
        begin = end;
    }
    return ranks;
}

int FileSystemFolder::compareChildren(int column, const ItemIdView& a, const ItemIdView& b)
{
    // Items of different kinds are ordered by their kind values; only two file items use the file
    // ordering.
    if (a.kind != ItemKind::File || b.kind != ItemKind::File)
        return int(a.kind) - int(b.kind);
    return compareFileItems(column, a, b);
}

HRESULT FileSystemFolder::attributesOf(const ItemIdView& id, std::uint32_t asked,
                                       std::uint32_t& out)
{
    return id.kind == ItemKind::File ? fileAttributes(id, asked, out) : E_INVALIDARG;
}

HRESULT FileSystemFolder::displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out)
{
    if (id.kind != ItemKind::File)
        return E_INVALIDARG;
    out = fileDisplayName(id, flags);
    return S_OK;
}

QString FileSystemFolder::ownDisplayName(std::uint32_t flags) const
{
    if (flags & (SHGDN::FORPARSING | SHGDN::FORADDRESSBAR))
        return path();
    const QByteArray& own = nativePath();
    // Otherwise gives the last path component, so "/home/user" gives "user"; the root has no
    // component and uses path().
    return own == "/" ? path() : QFile::decodeName(own.mid(own.lastIndexOf('/') + 1));
}

HRESULT FileSystemFolder::ParseDisplayName(const QString& name, PItemIDList& out)
{
    out = nullptr;
    // Only relative names are accepted. Empty parts are skipped, so "a//b/" walks "a" and then
    // "b".
    if (name.startsWith(QLatin1Char('/')))
        return E_INVALIDARG;
    // Starts from an empty id list. On any error return, IdListPtr frees whatever was built so
    // far.
    IdListPtr list(CopyIdList(nullptr, nullptr));
    QByteArray path = nativePath();
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return E_INVALIDARG;
        const QByteArray bytes = QFile::encodeName(part);
        if (!path.endsWith('/'))
            path += '/';
        path += bytes;
        FileStat stat;
        // Each component is statted on the path accumulated so far, so every level must exist.
        if (const int error = StatItem(AT_FDCWD, path.constData(), false, stat))
            return HResultFromErrno(error);
        IdListPtr one(MakeFileId(bytes, stat));
        // ConcatIdLists returns a new list, and reset frees the previous one.
        list.reset(ConcatIdLists(nullptr, list.get(), one.get()));
    }
    out = list.release();
    return S_OK;
}

HRESULT FileSystemFolder::SetNameOf(PCItemIDList item, const QString& name, PItemIDList* newItem)
{
    if (newItem)
        *newItem = nullptr;
    ItemIdView id;
    if (!item || !DecodeItemId(item, id) || id.kind != ItemKind::File || !IsValidFileName(name))
        return E_INVALIDARG;
    const QByteArray from = childPath(id.name);
    const QByteArray newName = QFile::encodeName(name);
    const QByteArray to = childPath(newName);
    // When the name is unchanged, nothing is renamed and only the fresh id is built.
    if (from != to) {
        // Never replace an existing item: renaming onto another name must not lose it.
        if (syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                    1 /* RENAME_NOREPLACE */) != 0) {
            // EINVAL or ENOSYS means renameat2 or its flag is not supported here; in that case the
            // target is checked with lstat and a plain rename is used.
            if (errno != EINVAL && errno != ENOSYS)
                return HResultFromErrno(errno);
            struct stat st;
            if (::lstat(to.constData(), &st) == 0)
                return HResultFromErrno(EEXIST);
            if (::rename(from.constData(), to.constData()) != 0)
                return HResultFromErrno(errno);
        }
    }
    // The new id comes from a fresh stat of the new path, not from the old snapshot.
    if (newItem) {
        FileStat stat;
        if (const int error = StatItem(AT_FDCWD, to.constData(), false, stat))
            return HResultFromErrno(error);
        *newItem = MakeFileId(newName, stat);
    }
    return S_OK;
}
