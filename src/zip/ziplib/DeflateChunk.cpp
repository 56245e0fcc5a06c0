/*
 * Runs on a pool worker for each piece. It reads the piece plus up to 32 KiB in front of it with
 * pread, so pieces of one file share a descriptor without sharing a file position, computes the
 * piece's CRC, and either returns the bytes unchanged or deflates them with the bytes in front as
 * the dictionary.
 */
#include "DeflateChunk.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {
constexpr size_t Window = 32 * 1024;

bool readFully(int fd, uint64_t offset, char* buffer, size_t length, int& error)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t got = pread(fd, buffer + done, length - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A read of 0 bytes means the file ended early and is reported as -1; other failures
            // keep errno.
            error = got < 0 ? errno : -1;
            return false;
        }
        done += size_t(got);
    }
    return true;
}
} // namespace

std::shared_ptr<int> openShared(const std::string& path, int& error)
{
    // Without blocking: a file swapped for a pipe since it was found would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    return std::shared_ptr<int>(new int(fd), [](int* p) {
        close(*p);
        delete p;
    });
}

ChunkResult deflateChunk(const ChunkJob& job)
{
    ChunkResult result;
    result.length = job.length;
    // Only the start of a file has less behind it: a piece at 1 MiB reads from 1 MiB - 32 KiB,
    // while the first piece reads from 0 with no primer.
    const size_t primer = size_t(std::min<uint64_t>(job.offset, Window));
    std::string input(primer + job.length, '\0');
    if (!readFully(*job.fd, job.offset - primer, input.data(), input.size(), result.error))
        return result;
    const auto* plain = reinterpret_cast<const Bytef*>(input.data()) + primer;
    // The CRC covers only this piece, not the primer; the caller combines the pieces' CRCs.
    result.crc = uint32_t(crc32_z(crc32_z(0, nullptr, 0), plain, job.length));
    if (job.level == 0) {
        result.stored = true;
        result.data = input.substr(primer);
        return result;
    }
    z_stream z = {};
    // Negative window bits give raw deflate with no zlib header or checksum, so the output goes
    // straight into the entry.
    if (deflateInit2(&z, job.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        result.error = ENOMEM;
        return result;
    }
    if (primer > 0)
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(input.data()), uInt(primer));
    // Sized so that one deflate call takes the whole piece and its flush or end marker.
    result.data.resize(deflateBound(&z, uLong(job.length)) + 16);
    z.next_in = const_cast<Bytef*>(plain);
    z.avail_in = uInt(job.length);
    z.next_out = reinterpret_cast<Bytef*>(result.data.data());
    z.avail_out = uInt(result.data.size());
    const int status = deflate(&z, job.last ? Z_FINISH : Z_SYNC_FLUSH);
    result.data.resize(result.data.size() - z.avail_out);
    deflateEnd(&z);
    // Input left over means the output did not fit; that and a stream error both come back as
    // ENOMEM.
    if (z.avail_in != 0 || status == Z_STREAM_ERROR) {
        result.error = ENOMEM;
        return result;
    }
    // Only a whole-file piece may switch to storing, since other pieces belong to one shared
    // deflate stream; an empty file always does, as any output is at least 0 bytes long.
    if (job.single && result.data.size() >= job.length) {
        result.stored = true;
        result.data = input.substr(primer);
    }
    return result;
}
