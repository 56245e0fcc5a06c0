/*
 * Holds the low-level file helpers. FileDescriptor owns a descriptor and closes it on destruction
 * unless release() hands it over. openRegularForWriting uses this: it opens without blocking,
 * checks the file's type and read-only mark through fstat(), then restores blocking mode. The read
 * and write loops retry on EINTR.
 */
#include "FileAccess.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    close();
}

bool FileDescriptor::close()
{
    // Calling close() twice is harmless; the destructor closes again after an explicit close.
    if (m_fd < 0)
        return true;
    const int result = ::close(m_fd);
    // The descriptor is cleared even when close() fails, so the destructor never closes that
    // number a second time.
    m_fd = -1;
    return result == 0;
}

int openRegularForWriting(const QByteArray& path, int flags)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; the checks below refuse it anyway.
    FileDescriptor file(::open(path.constData(), flags | O_CLOEXEC | O_NONBLOCK));
    if (!file.isOpen())
        return -1;
    struct stat info;
    if (fstat(file.get(), &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    if (isMarkedReadOnly(info)) {
        errno = EACCES;
        return -1;
    }
    // Blocking mode is restored so that later writes wait instead of failing with EAGAIN.
    fcntl(file.get(), F_SETFL, fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file.release();
}

bool mayReplace(const QByteArray& path)
{
    struct stat info;
    if (lstat(path.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return true;
    return S_ISREG(info.st_mode) && !isMarkedReadOnly(info) &&
           faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

bool flushToDisk(int fd, const FlushFunction& flush)
{
    return (flush ? flush(fd) : ::fdatasync(fd)) == 0;
}

ssize_t readFully(int fd, char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // End of file gives a short count: asking for 65536 bytes with 100 left returns 100.
        if (got == 0)
            break;
        done += size_t(got);
    }
    return ssize_t(done);
}

bool writeFully(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot run forever.
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

QStringList withoutFolders(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths)
        if (!QFileInfo(path).isDir())
            files.append(path);
    return files;
}
