/*
 * Provides small POSIX helpers for file operations. They cover an owning descriptor wrapper,
 * folder handles that keep a descriptor with its stat, directory listing and recursive scanning
 * into FileNode trees with counts, path string helpers, a rename that never replaces, name
 * shortening and numbering within a byte limit, and unnamed temporary files linked into place
 * through /proc. Functions that fail keep errno meaningful for the caller.
 */
#include "FileTree.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    // Self-move keeps the descriptor: release empties this object first, so reset finds nothing to
    // close and takes the same descriptor back.
    reset(other.release());
    return *this;
}

int UniqueFd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::reset(int fd)
{
    // A negative value means no descriptor.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

UniqueFd OpenFolder(int dirFd, const QByteArray& name)
{
    // O_NOFOLLOW makes the open fail on a symbolic link instead of opening its target.
    return UniqueFd(
        ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace {
// Reads the opened folder's identity; on failure leaves no descriptor (errno kept).
bool identify(FolderHandle& folder)
{
    // fstat on the descriptor describes the folder that was actually opened, even if the path has
    // changed since.
    if (folder.fd.valid() && ::fstat(folder.fd.get(), &folder.st) == 0)
        return true;
    const int error = errno;
    folder.fd.reset();
    errno = error;
    return false;
}
} // namespace

bool FolderHandle::openPath(const QByteArray& folderPath)
{
    path = folderPath;
    // An O_PATH descriptor is used only as an anchor for *at calls and fstat. Unlike openChild, it
    // follows a final link.
    fd.reset(::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return identify(*this);
}

bool FolderHandle::openChild(int dirFd, const QByteArray& name, const QByteArray& folderPath)
{
    path = folderPath;
    fd = OpenFolder(dirFd, name);
    return identify(*this);
}

// Appends to names without clearing them first, and fails with errno set.
bool ListFolder(int dirFd, std::vector<QByteArray>& names)
{
    // fdopendir takes the descriptor over; keep ours.
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        const int error = errno;
        ::close(copy);
        errno = error;
        return false;
    }
    ::rewinddir(dir);
    // errno is cleared so that, once readdir returns null, a failure can be told apart from the
    // end of the folder.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

bool ScanNode(int dirFd, const QByteArray& name, FileNode& node, bool deep)
{
    node.name = name;
    // False only when the node itself cannot be statted or its link cannot be read; problems
    // reading a folder's contents are recorded in readError instead.
    if (::fstatat(dirFd, name.constData(), &node.st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(node.st.st_mode)) {
        // Sized one byte past st_size, or 4096 bytes when the link reports no size.
        QByteArray target(node.st.st_size > 0 ? node.st.st_size + 1 : 4096, Qt::Uninitialized);
        const ssize_t length = ::readlinkat(dirFd, name.constData(), target.data(), target.size());
        if (length < 0)
            return false;
        target.truncate(length);
        node.linkTarget = target;
        return true;
    }
    if (!deep || !node.isFolder())
        return true;
    const UniqueFd folder = OpenFolder(dirFd, name);
    std::vector<QByteArray> names;
    if (!folder.valid() || !ListFolder(folder.get(), names)) {
        node.readError = errno;
        return true;
    }
    node.children.reserve(names.size());
    for (const QByteArray& childName : names) {
        FileNode child;
        // A child that vanished (ENOENT) is skipped silently; any other error is recorded on the
        // parent, and the last one wins.
        if (ScanNode(folder.get(), childName, child, true))
            node.children.push_back(std::move(child));
        else if (errno != ENOENT)
            node.readError = errno;
    }
    return true;
}

void CountNode(const FileNode& node, qint64& files, qint64& bytes)
{
    // Adds to the caller's totals. Every non-folder, links included, counts as a file, only
    // regular files add bytes, and folders themselves add nothing.
    if (!node.isFolder()) {
        ++files;
        if (S_ISREG(node.st.st_mode))
            bytes += node.st.st_size;
        return;
    }
    for (const FileNode& child : node.children)
        CountNode(child, files, bytes);
}

QByteArray BaseName(const QByteArray& path)
{
    QByteArray trimmed = path;
    // Trailing slashes are dropped first, so "/a/b/" gives "b".
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

QByteArray ParentPath(const QByteArray& path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    // "/a/b/" gives "/a", and "/a" gives "/".
    return slash <= 0 ? QByteArray("/") : trimmed.left(slash);
}

QByteArray ChildPath(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

int RenameNoReplace(int fromDirFd, const QByteArray& from, int toDirFd, const QByteArray& to)
{
    if (::renameat2(fromDirFd, from.constData(), toDirFd, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the no-replace rename is not supported here, so the code falls back
    // to checking for the target and then renaming plainly.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st;
    if (::fstatat(toDirFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromDirFd, from.constData(), toDirFd, to.constData());
}

QByteArray ShortenedName(const QByteArray& name, int maxBytes)
{
    if (name.size() <= maxBytes)
        return name;
    int cut = maxBytes;
    // Backs off UTF-8 continuation bytes (10xxxxxx) at the cut so that no character is split: if
    // the cut lands on the second byte of a two-byte character, that whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.left(cut);
}

QByteArray NumberedName(const QByteArray& name, int number, bool isFolder, int maxBytes)
{
    const QByteArray suffix = " (" + QByteArray::number(number) + ")";
    // A folder, or a name whose only dot comes first, gets no extension: "report.txt" with 2 gives
    // "report (2).txt", while ".bashrc" gives ".bashrc (2)".
    qsizetype dot = isFolder ? -1 : name.lastIndexOf('.');
    // An extension that leaves no room for the number is numbered as part of the name.
    if (dot > 0 && maxBytes - suffix.size() - (name.size() - dot) < 1)
        dot = -1;
    const QByteArray stem = dot <= 0 ? name : name.left(dot);
    const QByteArray extension = dot <= 0 ? QByteArray() : name.mid(dot);
    const int room = maxBytes - suffix.size() - extension.size();
    // The stem keeps at least one byte, however little room is left.
    return ShortenedName(stem, qMax(room, 1)) + suffix + extension;
}

UniqueFd OpenUnnamedFile(int dirFd)
{
    // O_TMPFILE creates a nameless file in the folder, which disappears on close unless it is
    // linked.
    return UniqueFd(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
}

int LinkUnnamedFile(int fd, int dirFd, const QByteArray& name)
{
    // linkat with AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH; the /proc route does not.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // AT_SYMLINK_FOLLOW makes linkat follow the /proc entry to the open file itself.
    return ::linkat(AT_FDCWD, path, dirFd, name.constData(), AT_SYMLINK_FOLLOW);
}

bool UnnamedFilesLinkable()
{
    // Checked once per process.
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    return linkable;
}

UniqueFd OpenPath(const QByteArray& path)
{
    // Unlike OpenFolder, this follows symbolic links.
    return UniqueFd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

QString ErrnoText(int error)
{
    char buffer[256];
    // This is the GNU strerror_r, which returns the text pointer to use; that pointer may point to
    // a static string instead of buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}
