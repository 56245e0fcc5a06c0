#pragma once

// Reads one entry's data: local header, decryption, inflate, CRC and size checks. The data
// never goes past the declared size nor reads past the limit given for the entry.

#include "ArchiveReader.h"

#include <functional>
#include <string>

enum class DecodeResult {
    Ok,
    Damaged,
    NeedPassword,
    BadPassword,
    Unsupported,
    CrcError,
    SizeMismatch,
    Stopped // the sink refused the data
};

// Receives the data in pieces; returns false to stop.
using DecodeSink = std::function<bool(const unsigned char* data, size_t length)>;

// limit: first byte that does not belong to this entry (next local header or central directory).
DecodeResult decodeEntry(ByteSource& source, const ArchiveEntry& entry, uint64_t limit,
                         const std::string& password, const DecodeSink& sink, std::string& detail);
