#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <vector>

// Low-level pieces of the file-operation engine: a scanned tree of items, descriptors that
// close themselves, and descriptor-relative helpers that never follow symbolic links.

// A descriptor that closes itself.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// An open folder with its identity and its path (for messages), kept while the items in it
// are worked on by name.
struct FolderHandle
{
    UniqueFd fd;
    struct stat st
    {};
    QByteArray path;

    // By path, following links on the way (where the user's items are). The descriptor
    // serves only as the folder of *at calls, so search permission is enough.
    bool openPath(const QByteArray& folderPath);
    // A folder `name` below dirFd, refusing links; its entries can be listed.
    bool openChild(int dirFd, const QByteArray& name, const QByteArray& folderPath);
};

// One item as scanned: its status, the target of a link, and for a folder its children
// (filled only by a deep scan). A folder that could not be read keeps its errno.
struct FileNode
{
    QByteArray name;
    struct stat st
    {};
    QByteArray linkTarget;
    std::vector<FileNode> children;
    int readError = 0;

    bool isFolder() const { return S_ISDIR(st.st_mode); }
};

// Reads the item `name` in the folder `dirFd` without following links; with `deep`, the
// whole tree below a folder. False (errno set) only when the item itself cannot be read.
bool ScanNode(int dirFd, const QByteArray& name, FileNode& node, bool deep);

// Files (not folders) and bytes of regular files in a scanned tree.
void CountNode(const FileNode& node, qint64& files, qint64& bytes);

// Opens a folder below dirFd for reading its entries, refusing links.
UniqueFd OpenFolder(int dirFd, const QByteArray& name);

// The names in an open folder, without "." and "..". False (errno set) when unreadable.
bool ListFolder(int dirFd, std::vector<QByteArray>& names);

// The last component of a path and the folder part ("/" for items at the root).
// ChildPath joins them again.
QByteArray BaseName(const QByteArray& path);
QByteArray ParentPath(const QByteArray& path);
QByteArray ChildPath(const QByteArray& folder, const QByteArray& name);

// Renames without replacing an existing target; falls back to a checked rename where the
// file system has no such rename.
int RenameNoReplace(int fromDirFd, const QByteArray& from, int toDirFd, const QByteArray& to);

// A name made unique for Keep both: "name (2).ext", "name (3).ext", ...; folders, names
// without an extension and names whose extension leaves no room number their whole name.
// The stem is shortened (at a character boundary) when the result would be longer than
// maxBytes.
QByteArray NumberedName(const QByteArray& name, int number, bool isFolder, int maxBytes = 255);

// The name cut to at most maxBytes, at a character boundary of UTF-8 text.
QByteArray ShortenedName(const QByteArray& name, int maxBytes);

// An unnamed regular file (O_TMPFILE) in the folder dirFd, open for writing; it vanishes
// when closed unless LinkUnnamedFile gives it a name first.
UniqueFd OpenUnnamedFile(int dirFd);

// Gives an unnamed file the name `name` in dirFd; fails with EEXIST rather than replace.
int LinkUnnamedFile(int fd, int dirFd, const QByteArray& name);

// Whether unnamed files can be linked at all (it goes through /proc/self/fd).
bool UnnamedFilesLinkable();

// Opens a folder by path, following links on the way (the folder the user is in).
UniqueFd OpenPath(const QByteArray& path);

// The system's text for an errno value.
QString ErrnoText(int error);
