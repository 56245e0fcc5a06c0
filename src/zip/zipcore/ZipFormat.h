/*
 * Holds the fixed numbers of the zip format and the little-endian helpers used for every header
 * field. get16, get32 and get64 read from a byte pointer, set16 and set32 overwrite bytes in place
 * for later patches, and put16, put32 and put64 append to a string while a record is built.
 */
#pragma once

// Record signatures, field limits and little-endian access for zip archives.

#include <cstdint>
#include <string>

namespace zipformat {

constexpr uint32_t LocalHeaderSignature = 0x04034B50;
constexpr uint32_t CentralHeaderSignature = 0x02014B50;
constexpr uint32_t EndSignature = 0x06054B50;
constexpr uint32_t Zip64EndSignature = 0x06064B50;
constexpr uint32_t Zip64LocatorSignature = 0x07064B50;
constexpr uint32_t DescriptorSignature = 0x08074B50;
// Same value as DescriptorSignature.
constexpr uint32_t SpanSignature = 0x08074B50;

constexpr int LocalHeaderSize = 30;
constexpr int CentralHeaderSize = 46;
constexpr int EndRecordSize = 22;
constexpr int Zip64EndRecordSize = 56;
constexpr int Zip64LocatorSize = 20;
constexpr int MaxCommentSize = 0xFFFF;

constexpr uint16_t Zip64ExtraTag = 0x0001;
constexpr uint16_t UnixTimeExtraTag = 0x5455;

constexpr uint16_t FlagEncrypted = 0x0001;
constexpr uint16_t FlagDescriptor = 0x0008;
constexpr uint16_t FlagUtf8 = 0x0800;

constexpr uint16_t MethodStored = 0;
constexpr uint16_t MethodDeflated = 8;

// A 32-bit size or offset, or a 16-bit count, holding these values means the real value is in a
// Zip64 field.
constexpr uint32_t Max32 = 0xFFFFFFFF;
constexpr uint16_t Max16 = 0xFFFF;

// Host systems in the high byte of "version made by".
constexpr int HostDos = 0;
constexpr int HostUnix = 3;
constexpr int HostHpfs = 6;
constexpr int HostNtfs = 11;

// The first byte is the low one: bytes 0x34 then 0x12 read as 0x1234.
inline uint16_t get16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t get64(const unsigned char* p)
{
    // The low 32 bits come first in the data.
    return uint64_t(get32(p)) | (uint64_t(get32(p + 4)) << 32);
}
inline void set16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void set32(unsigned char* p, uint32_t v)
{
    set16(p, uint16_t(v));
    set16(p + 2, uint16_t(v >> 16));
}
inline void put16(std::string& s, uint16_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
inline void put32(std::string& s, uint32_t v)
{
    put16(s, uint16_t(v));
    put16(s, uint16_t(v >> 16));
}
inline void put64(std::string& s, uint64_t v)
{
    put32(s, uint32_t(v));
    put32(s, uint32_t(v >> 32));
}

} // namespace zipformat
