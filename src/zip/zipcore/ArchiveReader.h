#pragma once

// Reads the end records and the central directory of a zip archive, including Zip64,
// from any source that can read at an offset. Nothing here trusts the archive: every
// length is checked against the data that is really there.

#include <cstdint>
#include <string>
#include <vector>

// Random access to the bytes of an archive.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads up to length bytes at offset; returns the number read (short only at the end or on
    // error).
    virtual size_t readAt(uint64_t offset, void* buffer, size_t length) = 0;
    bool readExactly(uint64_t offset, void* buffer, size_t length)
    {
        return readAt(offset, buffer, length) == length;
    }
};

// An open file read with pread.
class FileSource : public ByteSource
{
public:
    explicit FileSource(int fd);
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, void* buffer, size_t length) override;

private:
    int fd_;
    uint64_t size_ = 0;
};

// Bytes in memory (fuzzing and tests).
class MemorySource : public ByteSource
{
public:
    MemorySource(const void* data, size_t size) : data_(static_cast<const char*>(data)), size_(size)
    {}
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, void* buffer, size_t length) override;

private:
    const char* data_;
    size_t size_;
};

struct ArchiveEntry
{
    uint16_t madeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t dosTime = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localOffset = 0; // in the file as it is (prepended data accounted for)
    uint32_t diskStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    int64_t unixTime = -1; // modification time from the extended timestamp, -1 when none
    std::string name;      // raw bytes as stored
    std::string extra;
    std::string comment;

    int hostSystem() const { return madeBy >> 8; }
    bool isDirectory() const;
    // Unix mode from the external attributes, 0 when the archive was made elsewhere.
    uint32_t unixMode() const;
    bool isSymlink() const;
};

struct ArchiveDirectory
{
    std::vector<ArchiveEntry> entries;
    std::string comment;
    uint64_t centralOffset = 0; // where the central directory really starts
    uint64_t centralSize = 0;
    uint64_t endOffset = 0; // first byte after the central directory's records
    uint32_t thisDisk = 0;
    uint32_t centralDisk = 0;
};

// Finds the end of central directory record: the last 22 bytes, else a backward scan of the
// last 64 KiB for one whose comment fits. Returns its position, record and comment.
bool findEndRecord(ByteSource& source, uint64_t& endPos, std::string& record, std::string& comment);

struct Zip64End
{
    uint64_t position = 0; // of the Zip64 end record
    uint32_t thisDisk = 0;
    uint32_t centralDisk = 0;
    uint64_t total = 0;
    uint64_t centralSize = 0;
    uint64_t centralOffset = 0;
};

// Reads the Zip64 end record that belongs to the end record at endPos, if there is one.
bool readZip64End(ByteSource& source, uint64_t endPos, Zip64End& result);

// Reads the archive's directory. On failure returns false with a message in error.
bool readArchiveDirectory(ByteSource& source, ArchiveDirectory& directory, std::string& error);

// Parses the fields of a Zip64 extended-information extra field that the 32-bit values mark
// as stored there, and the extended timestamp. Returns false when a marked field is missing.
bool applyExtraFields(ArchiveEntry& entry, const std::string& extra, bool central);
