#pragma once

#include "platform/ReadOnlyMark.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

// Small file helpers shared by the tools.

// Owns a file descriptor and closes it.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes the current descriptor and takes another.
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    // Hands the descriptor over to the caller.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool close();

private:
    int m_fd;
};

// Opens an existing file for writing (flags carry O_WRONLY or O_RDWR and any extras) and
// refuses what the tools must not write: a file that is not a regular file, and a file
// marked read-only. Returns -1 with errno set on refusal.
int openRegularForWriting(const QByteArray& path, int flags);

// Whether a new file may take the name path by a rename: nothing has that name yet, or it is
// a symbolic link (the link is replaced, its target stays), or a regular file that could be
// written. A read-only file, a folder, a pipe or a device node is never replaced.
bool mayReplace(const QByteArray& path);

// Forces a file's data to the disk; fdatasync unless a test puts another function in.
using FlushFunction = std::function<int(int fd)>;
bool flushToDisk(int fd, const FlushFunction& flush);

// Reads until size bytes or the end of the file; the count read, or -1 on an error.
ssize_t readFully(int fd, char* data, size_t size);
// Writes all of size bytes; false on an error.
bool writeFully(int fd, const char* data, size_t size);

// The paths that are not folders, in order: what the tools take from a selection. A symbolic
// link to a folder counts as a folder, as the explorer shows it.
QStringList withoutFolders(const QStringList& paths);
