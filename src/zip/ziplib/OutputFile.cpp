/*
 * Appends go to a 1 MiB buffer and reach the descriptor in order through writeRaw; patch and
 * truncate flush first so the file holds every byte before they act on it. position_ counts
 * buffered bytes too, so it is the offset where the next write lands. The first error is kept and
 * every later call fails.
 */
#include "OutputFile.h"

#include <cerrno>
#include <unistd.h>

bool OutputFile::writeRaw(const char* data, size_t left)
{
    while (left > 0 && error_ == 0) {
        const ssize_t done = ::write(fd_, data, left);
        if (done < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would repeat forever, so it counts as EIO.
        if (done <= 0)
            error_ = done < 0 ? errno : EIO;
        else {
            data += done;
            left -= size_t(done);
        }
    }
    return error_ == 0;
}

bool OutputFile::flush()
{
    writeRaw(buffer_.data(), buffer_.size());
    buffer_.clear();
    return error_ == 0;
}

bool OutputFile::write(const void* data, size_t length)
{
    if (error_ != 0)
        return false;
    position_ += length;
    if (buffer_.size() + length > BufferSize && !flush())
        return false;
    // A piece this large skips the buffer; the flush above has emptied the buffer whenever it held
    // anything, so byte order is kept.
    if (length >= BufferSize) {
        return writeRaw(static_cast<const char*>(data), length);
    }
    buffer_.append(static_cast<const char*>(data), length);
    return true;
}

bool OutputFile::patch(uint64_t offset, const void* data, size_t length)
{
    if (!flush())
        return false;
    if (pwrite(fd_, data, length, off_t(offset)) != ssize_t(length))
        error_ = errno ? errno : EIO;
    return error_ == 0;
}

bool OutputFile::truncate(uint64_t length)
{
    if (!flush())
        return false;
    // The seek moves the descriptor back to the new end, so later writes continue there instead of
    // past it.
    if (ftruncate(fd_, off_t(length)) != 0 || lseek(fd_, off_t(length), SEEK_SET) < 0)
        error_ = errno;
    position_ = length;
    return error_ == 0;
}
