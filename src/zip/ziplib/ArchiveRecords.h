#pragma once

// Builds the headers the zip library writes: local headers, central records and end
// records, with Zip64 fields exactly where a size, offset or count needs them.

#include "zip/zipcore/ArchiveReader.h"

#include <cstdint>
#include <string>

// Positions inside a local header, for patching once the data is written.
struct LocalHeaderLayout
{
    static constexpr int Method = 8;
    static constexpr int Crc = 14;
    static constexpr int CompressedSize = 18;
    static constexpr int UncompressedSize = 22;
};

// A local header for the entry; with zip64 set it reserves the Zip64 sizes (the 32-bit fields
// say 0xFFFFFFFF). zip64Offset receives where the Zip64 sizes start within the header.
std::string localHeader(const ArchiveEntry& entry, bool zip64, size_t& zip64Offset);

// The central record; entry.extra must not hold a Zip64 field (one is added as needed).
std::string centralRecord(const ArchiveEntry& entry);

// The end of central directory, preceded by the Zip64 end record and locator when needed.
std::string endRecords(uint64_t count, uint64_t centralOffset, uint64_t centralSize,
                       const std::string& comment);

// The extra field without the fields of one tag.
std::string withoutExtraField(const std::string& extra, uint16_t tag);

// An extended-timestamp extra field holding the modification time.
std::string unixTimeExtra(int64_t time);

bool isValidUtf8(const std::string& text);
