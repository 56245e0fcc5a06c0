/*
 * Parses a zip archive's trailing records and central directory from a ByteSource into an
 * ArchiveDirectory. readArchiveDirectory locates the end record with findEndRecord, lets a Zip64
 * end record found by readZip64End replace its counts and sizes, reads the whole central directory
 * into one buffer and decodes each header, using applyExtraFields for 64-bit values and
 * timestamps. The central directory's start is derived from where its records end, and the
 * difference from the stored offset is added to every local offset, so archives with data
 * prepended still resolve. FileSource and MemorySource supply the bytes from a descriptor or from
 * memory.
 */
#include "ArchiveReader.h"

#include "ZipFormat.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace zipformat;

FileSource::FileSource(int fd) : fd_(fd)
{
    struct stat status;
    // If fstat fails or the file is empty the size stays 0, which findEndRecord then rejects as
    // too small.
    if (fstat(fd, &status) == 0 && status.st_size > 0)
        size_ = uint64_t(status.st_size);
}

size_t FileSource::readAt(uint64_t offset, void* buffer, size_t length)
{
    size_t done = 0;
    // pread may return fewer bytes than asked, so it loops; 0 at end of file or -1 on error stops
    // with a short count that readExactly turns into failure.
    while (done < length) {
        const ssize_t got =
            pread(fd_, static_cast<char*>(buffer) + done, length - done, off_t(offset + done));
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

size_t MemorySource::readAt(uint64_t offset, void* buffer, size_t length)
{
    if (offset >= size_)
        return 0;
    // The copy is clamped to the bytes left: size 100, offset 90, length 32 copies 10.
    const size_t count = size_t(std::min<uint64_t>(length, size_ - offset));
    memcpy(buffer, data_ + offset, count);
    return count;
}

bool ArchiveEntry::isDirectory() const
{
    if (!name.empty() && name.back() == '/')
        return true;
    if ((unixMode() & S_IFMT) == S_IFDIR)
        return true;
    // For hosts other than Unix, bit 0x10 of the external attributes is taken as the directory
    // mark; Unix entries rely on the mode alone.
    return hostSystem() != HostUnix && (externalAttributes & 0x10) != 0;
}

uint32_t ArchiveEntry::unixMode() const
{
    const int host = hostSystem();
    // Other hosts give 0, so the mode tests in isDirectory and isSymlink never match for them.
    return host == HostUnix || host == 19 ? externalAttributes >> 16 : 0;
}

bool ArchiveEntry::isSymlink() const
{
    return (unixMode() & S_IFMT) == S_IFLNK;
}

bool applyExtraFields(ArchiveEntry& entry, const std::string& extra, bool central)
{
    const auto* data = reinterpret_cast<const unsigned char*>(extra.data());
    size_t pos = 0;
    // Each field is a 2-byte tag, a 2-byte length and that many bytes; a field whose length runs
    // past the end stops parsing without an error.
    while (pos + 4 <= extra.size()) {
        const uint16_t tag = get16(data + pos);
        const size_t length = get16(data + pos + 2);
        pos += 4;
        if (pos + length > extra.size())
            break;
        const unsigned char* field = data + pos;
        if (tag == Zip64ExtraTag) {
            size_t at = 0;
            auto take = [&](uint64_t& value) {
                if (at + 8 > length)
                    return false;
                value = get64(field + at);
                at += 8;
                return true;
            };
            // Only values whose 32-bit field is all ones appear, in this fixed order, and at
            // advances only over those: if only the compressed size is Max32, it is the first 8
            // bytes.
            if (entry.uncompressedSize == Max32 && !take(entry.uncompressedSize))
                return false;
            if (entry.compressedSize == Max32 && !take(entry.compressedSize))
                return false;
            // Local headers carry no offset or disk number, so these two are read only for central
            // headers.
            if (central && entry.localOffset == Max32 && !take(entry.localOffset))
                return false;
            if (central && entry.diskStart == Max16) {
                if (at + 4 > length)
                    return false;
                entry.diskStart = get32(field + at);
            }
        } else if (tag == UnixTimeExtraTag && length >= 5 && (field[0] & 1)) {
            entry.unixTime = int32_t(get32(field + 1));
        }
        pos += length;
    }
    return true;
}

bool findEndRecord(ByteSource& source, uint64_t& endPos, std::string& record, std::string& comment)
{
    const uint64_t size = source.size();
    if (size < EndRecordSize)
        return false;
    // At most EndRecordSize plus MaxCommentSize bytes are scanned; a smaller file is read whole.
    const size_t tailSize = size_t(std::min<uint64_t>(size, EndRecordSize + MaxCommentSize));
    std::string tail(tailSize, '\0');
    if (!source.readExactly(size - tailSize, tail.data(), tailSize))
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(tail.data());
    // The scan starts at the last offset where a whole record fits (tailSize minus EndRecordSize)
    // and moves backward, so the record nearest the end of the file wins.
    for (size_t i = tailSize - EndRecordSize + 1; i-- > 0;) {
        if (get32(data + i) != EndSignature)
            continue;
        const size_t commentLength = get16(data + i + 20);
        // A candidate whose comment length would run past the bytes read is skipped; this also
        // passes over stray signature bytes that lie inside a comment.
        if (i + EndRecordSize + commentLength > tailSize)
            continue;
        endPos = size - tailSize + i;
        record = tail.substr(i, EndRecordSize);
        comment = tail.substr(i + EndRecordSize, commentLength);
        return true;
    }
    return false;
}

bool readZip64End(ByteSource& source, uint64_t endPos, Zip64End& result)
{
    // Without room for both the locator and a Zip64 end record in front of the end record, the
    // archive is treated as having no Zip64 records.
    if (endPos < Zip64LocatorSize + Zip64EndRecordSize)
        return false;
    unsigned char locator[Zip64LocatorSize];
    if (!source.readExactly(endPos - Zip64LocatorSize, locator, sizeof locator) ||
        get32(locator) != Zip64LocatorSignature)
        return false;
    // Directly in front of the locator unless the record carries extensible data; then the
    // stored offset is the only guide (it is off when data was prepended).
    const uint64_t candidates[] = {endPos - Zip64LocatorSize - Zip64EndRecordSize,
                                   get64(locator + 8)};
    unsigned char record[Zip64EndRecordSize];
    for (uint64_t at : candidates)
        if (at <= endPos - Zip64LocatorSize - Zip64EndRecordSize &&
            source.readExactly(at, record, Zip64EndRecordSize) &&
            get32(record) == Zip64EndSignature) {
            result.position = at;
            result.thisDisk = get32(record + 16);
            result.centralDisk = get32(record + 20);
            result.total = get64(record + 32);
            result.centralSize = get64(record + 40);
            result.centralOffset = get64(record + 48);
            return true;
        }
    return false;
}

bool readArchiveDirectory(ByteSource& source, ArchiveDirectory& directory, std::string& error)
{
    // Resetting first means a failed read leaves no stale entries or comment behind.
    directory = ArchiveDirectory();
    uint64_t endPos = 0;
    std::string endRecord;
    if (!findEndRecord(source, endPos, endRecord, directory.comment)) {
        error = "not a zip archive (no end of central directory record)";
        return false;
    }
    const auto* end = reinterpret_cast<const unsigned char*>(endRecord.data());
    directory.thisDisk = get16(end + 4);
    directory.centralDisk = get16(end + 6);
    uint64_t total = get16(end + 10);
    uint64_t centralSize = get32(end + 12);
    uint64_t storedOffset = get32(end + 16);
    uint64_t recordsEnd = endPos;
    Zip64End zip64;
    // When Zip64 records exist, all counts and sizes come from them, and the central directory
    // ends where the Zip64 end record begins rather than at the end record.
    if (readZip64End(source, endPos, zip64)) {
        directory.thisDisk = zip64.thisDisk;
        directory.centralDisk = zip64.centralDisk;
        total = zip64.total;
        centralSize = zip64.centralSize;
        storedOffset = zip64.centralOffset;
        recordsEnd = zip64.position;
    }
    if (directory.thisDisk != 0 || directory.centralDisk != 0) {
        error = "the archive is one volume of a split set; join the set first";
        return false;
    }
    // This check also keeps the subtraction below from wrapping.
    if (centralSize > recordsEnd) {
        error = "the central directory is larger than the archive";
        return false;
    }
    // Example: records ending at 1000 with a 200-byte directory start at 800; a stored offset of
    // 700 gives a shift of 100 for every entry.
    directory.centralOffset = recordsEnd - centralSize;
    directory.centralSize = centralSize;
    directory.endOffset = recordsEnd;
    // Data prepended to the archive shifts every stored offset by the same amount.
    const int64_t shift = int64_t(directory.centralOffset) - int64_t(storedOffset);

    // The whole directory is read at once; its size is bounded by the archive's size through the
    // check above.
    std::string central(size_t(centralSize), '\0');
    if (!source.readExactly(directory.centralOffset, central.data(), central.size())) {
        error = "cannot read the central directory";
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(central.data());
    // The reservation is capped by how many minimal headers fit, so a huge declared count cannot
    // force a huge allocation.
    directory.entries.reserve(size_t(std::min<uint64_t>(total, centralSize / CentralHeaderSize)));
    size_t pos = 0;
    // A count kept in 16 bits wraps past 65535 entries (writers without Zip64 do that), so
    // records that follow the counted ones are read too: an update would drop them otherwise.
    const auto moreRecords = [&] {
        return pos + CentralHeaderSize <= central.size() &&
               get32(data + pos) == CentralHeaderSignature;
    };
    // Example: 65,540 entries stored with a wrapped count of 4 read the 4 counted headers, then
    // continue while the next bytes begin with a central header signature.
    for (uint64_t i = 0; i < total || moreRecords(); ++i) {
        if (pos + CentralHeaderSize > central.size()) {
            error = "the central directory is truncated";
            return false;
        }
        const unsigned char* header = data + pos;
        if (get32(header) != CentralHeaderSignature) {
            error = "a central header signature is wrong";
            return false;
        }
        const size_t nameLength = get16(header + 28);
        const size_t extraLength = get16(header + 30);
        const size_t commentLength = get16(header + 32);
        // Name, extra field and comment must all lie inside the buffer before any of them is
        // copied.
        if (pos + CentralHeaderSize + nameLength + extraLength + commentLength > central.size()) {
            error = "the central directory is truncated";
            return false;
        }
        ArchiveEntry entry;
        entry.madeBy = get16(header + 4);
        entry.versionNeeded = get16(header + 6);
        entry.flags = get16(header + 8);
        entry.method = get16(header + 10);
        entry.dosTime = get32(header + 12);
        entry.crc = get32(header + 16);
        entry.compressedSize = get32(header + 20);
        entry.uncompressedSize = get32(header + 24);
        entry.diskStart = get16(header + 34);
        entry.internalAttributes = get16(header + 36);
        entry.externalAttributes = get32(header + 38);
        entry.localOffset = get32(header + 42);
        const char* text = central.data() + pos + CentralHeaderSize;
        entry.name.assign(text, nameLength);
        entry.extra.assign(text + nameLength, extraLength);
        entry.comment.assign(text + nameLength + extraLength, commentLength);
        // One Zip64 field that is marked but missing fails the whole directory rather than leaving
        // an entry with a 32-bit placeholder.
        if (!applyExtraFields(entry, entry.extra, true)) {
            error = "a Zip64 extra field is missing or short";
            return false;
        }
        // The shift is applied after applyExtraFields so that 64-bit offsets from the Zip64 field
        // are corrected too.
        entry.localOffset = uint64_t(int64_t(entry.localOffset) + shift);
        directory.entries.push_back(std::move(entry));
        pos += CentralHeaderSize + nameLength + extraLength + commentLength;
    }
    return true;
}
