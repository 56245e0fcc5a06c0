/*
 * Serialises zip records into strings with the put helpers: localHeader and centralRecord once per
 * entry, endRecords once after the central directory, plus helpers for the extra field and name
 * checks. The local header uses Zip64 when the caller's flag says so and reserves fixed-width
 * fields to patch later. The central record and end records decide value by value, adding Zip64
 * data only for the values that reach the 32-bit or 16-bit limits.
 */
#include "ArchiveRecords.h"

#include "zip/zipcore/ZipFormat.h"

#include <algorithm>

using namespace zipformat;

namespace {
// Values at or above 0xFFFFFFFF become exactly that marker, so 0xFFFFFFFF itself also moves to the
// Zip64 field; centralRecord uses the same test when it adds one.
uint32_t clamp32(uint64_t value)
{
    return value >= Max32 ? Max32 : uint32_t(value);
}
} // namespace

std::string localHeader(const ArchiveEntry& entry, bool zip64, size_t& zip64Offset)
{
    std::string header;
    put32(header, LocalHeaderSignature);
    // Zip64 needs version 4.5 to extract; a higher version already in the entry is kept.
    put16(header, zip64 ? std::max<uint16_t>(entry.versionNeeded, 45) : entry.versionNeeded);
    put16(header, entry.flags);
    put16(header, entry.method);
    put32(header, entry.dosTime);
    put32(header, entry.crc);
    // With zip64 both 32-bit sizes hold the marker and the real sizes go in the extra field built
    // below.
    put32(header, zip64 ? Max32 : uint32_t(entry.compressedSize));
    put32(header, zip64 ? Max32 : uint32_t(entry.uncompressedSize));
    std::string extra;
    if (zip64) {
        put16(extra, Zip64ExtraTag);
        // Data length 16: uncompressed then compressed size, 8 bytes each, both always present in
        // the local form.
        put16(extra, 16);
        put64(extra, entry.uncompressedSize);
        put64(extra, entry.compressedSize);
    }
    // The Zip64 field comes first, so its position depends only on the name length.
    extra += entry.extra;
    put16(header, uint16_t(entry.name.size()));
    put16(header, uint16_t(extra.size()));
    header += entry.name;
    // Skips the tag and length of the Zip64 field: with a 5-byte name the header is 35 bytes at
    // this point, so the sizes start at 39.
    zip64Offset = header.size() + 4;
    header += extra;
    return header;
}

std::string centralRecord(const ArchiveEntry& entry)
{
    std::string zip64;
    // Only the values that overflow go in, in the order uncompressed size, compressed size, local
    // offset, matching the 32-bit fields below that clamp32 sets to 0xFFFFFFFF.
    if (entry.uncompressedSize >= Max32)
        put64(zip64, entry.uncompressedSize);
    if (entry.compressedSize >= Max32)
        put64(zip64, entry.compressedSize);
    if (entry.localOffset >= Max32)
        put64(zip64, entry.localOffset);
    std::string extra;
    if (!zip64.empty()) {
        put16(extra, Zip64ExtraTag);
        put16(extra, uint16_t(zip64.size()));
        extra += zip64;
    }
    extra += entry.extra;
    std::string record;
    put32(record, CentralHeaderSignature);
    put16(record, entry.madeBy);
    put16(record,
          zip64.empty() ? entry.versionNeeded : std::max<uint16_t>(entry.versionNeeded, 45));
    put16(record, entry.flags);
    put16(record, entry.method);
    put32(record, entry.dosTime);
    put32(record, entry.crc);
    put32(record, clamp32(entry.compressedSize));
    put32(record, clamp32(entry.uncompressedSize));
    put16(record, uint16_t(entry.name.size()));
    put16(record, uint16_t(extra.size()));
    put16(record, uint16_t(entry.comment.size()));
    put16(record, 0); // disk number start
    put16(record, entry.internalAttributes);
    put32(record, entry.externalAttributes);
    put32(record, clamp32(entry.localOffset));
    record += entry.name;
    record += extra;
    record += entry.comment;
    return record;
}

std::string endRecords(uint64_t count, uint64_t centralOffset, uint64_t centralSize,
                       const std::string& comment)
{
    std::string out;
    // A count of 65535 or more, or an offset or size at the 32-bit marker, needs the Zip64 end
    // record and locator in front of the classic end record.
    const bool zip64 = count >= Max16 || centralOffset >= Max32 || centralSize >= Max32;
    if (zip64) {
        const uint64_t zip64End = centralOffset + centralSize;
        put32(out, Zip64EndSignature);
        // The size field excludes the signature and itself: 56 - 12 = 44.
        put64(out, Zip64EndRecordSize - 12);
        put16(out, (HostUnix << 8) | 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, centralSize);
        put64(out, centralOffset);
        // The locator points at the Zip64 end record, which starts right after the central
        // directory, on disk 0 of 1 disk.
        put32(out, Zip64LocatorSignature);
        put32(out, 0);
        put64(out, zip64End);
        put32(out, 1);
    }
    put32(out, EndSignature);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and in total, clamped to 0xFFFF when the Zip64 record holds the real
    // count.
    put16(out, count >= Max16 ? Max16 : uint16_t(count));
    put16(out, count >= Max16 ? Max16 : uint16_t(count));
    put32(out, clamp32(centralSize));
    put32(out, clamp32(centralOffset));
    put16(out, uint16_t(comment.size()));
    out += comment;
    return out;
}

std::string withoutExtraField(const std::string& extra, uint16_t tag)
{
    std::string out;
    const auto* data = reinterpret_cast<const unsigned char*>(extra.data());
    size_t pos = 0;
    // Each field is a 2-byte tag, a 2-byte length and that many bytes; a field running past the
    // end stops the walk, and its bytes are not copied.
    while (pos + 4 <= extra.size()) {
        const size_t length = get16(data + pos + 2);
        if (pos + 4 + length > extra.size())
            break;
        if (get16(data + pos) != tag)
            out.append(extra, pos, 4 + length);
        pos += 4 + length;
    }
    return out;
}

std::string unixTimeExtra(int64_t time)
{
    std::string extra;
    put16(extra, UnixTimeExtraTag);
    // Five data bytes: a flag byte whose bit 0 says a modification time follows, then that time in
    // 32 bits.
    put16(extra, 5);
    extra.push_back(1);
    put32(extra, uint32_t(int32_t(time)));
    return extra;
}

bool isValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        // The lead byte sets how many continuation bytes follow; 0xC0, 0xC1, leads above 0xF4 and
        // stray continuation bytes are refused.
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // i + extra is the index of the last continuation byte and must lie inside the text: a
        // lone "\xC3" has i = 0, extra = 1, size 1, and is refused.
        if (extra > 0 && i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}
