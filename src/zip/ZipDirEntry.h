#pragma once

#include <QString>
#include <QtEndian>
#include <cstdint>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the central header is copied as it is stored");

#pragma pack(push, 1)
// The 42 bytes that follow the signature of a central file header, as stored.
struct ZipCentralHeader
{
    uint16_t MadeByVersion;
    uint16_t VersionNeeded;
    uint16_t Flag;
    uint16_t CompressionMethod;
    uint32_t DateTime;
    uint32_t CRC32;
    uint32_t CompressedSize;
    uint32_t UncompressedSize;
    uint16_t FileNameLength;
    uint16_t ExtraFieldLength;
    uint16_t FileCommentLength;
    uint16_t DiskNumberStart;
    uint16_t InternalAttributes;
    uint32_t ExternalAttributes;
    uint32_t LocalHeaderOffset;
};
#pragma pack(pop)
static_assert(sizeof(ZipCentralHeader) == 42);

// One entry of an archive's listing: the stored header, the converted name and comment, and
// the true sizes and offset (from the Zip64 extra field when the 32-bit fields overflow).
struct ZipDirEntry : ZipCentralHeader
{
    QString FileName;
    QString FileComment;
    quint64 CompressedSize64 = 0;
    quint64 UncompressedSize64 = 0;
    quint64 LocalHeaderOffset64 = 0;
};
