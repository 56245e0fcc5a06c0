/*
 * Streams one entry's data from its local header to a DecodeSink, decrypting with ZipCrypto when
 * the entry is flagged encrypted and inflating raw deflate data with zlib. decodeEntry checks the
 * data's extent against the limit, then reads fixed-size chunks; SizedOutput passes on at most the
 * declared size while computing the CRC over, and counting, everything offered. After the loop,
 * the offered count, the stream end and the CRC decide the result, in that order.
 */
#include "EntryDecoder.h"

#include "ZipCrypto.h"
#include "ZipFormat.h"

#include <memory>
#include <vector>
#include <zlib.h>

using namespace zipformat;

namespace {
constexpr size_t ChunkSize = 256 * 1024;

struct InflateStream
{
    z_stream stream = {};
    bool ready = false;
    // Negative window bits select raw deflate data, without the zlib header and trailer.
    InflateStream() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

// Hands data to the sink without ever passing the declared size; counts what was offered.
class SizedOutput
{
public:
    SizedOutput(const DecodeSink& sink, uint64_t declared) : sink_(sink), declared_(declared) {}
    // Returns false when the sink stopped; an excess is remembered and cut off.
    bool write(const unsigned char* data, size_t length)
    {
        crc_ = crc32_z(crc_, data, length);
        offered_ += length;
        // Past the declared size, data is still counted and added to the CRC but not passed on,
        // and writing reports success.
        if (written_ >= declared_)
            return true;
        // Example: declared 10, written 8, a 5-byte piece passes 2 bytes, offered becomes 13 and
        // overflowed turns true.
        const size_t room = size_t(std::min<uint64_t>(length, declared_ - written_));
        written_ += room;
        return sink_(data, room);
    }
    bool overflowed() const { return offered_ > declared_; }
    uint64_t offered() const { return offered_; }
    uint32_t crc() const { return uint32_t(crc_); }

private:
    const DecodeSink& sink_;
    uint64_t declared_;
    uint64_t written_ = 0;
    uint64_t offered_ = 0;
    uLong crc_ = crc32_z(0, nullptr, 0);
};
} // namespace

DecodeResult decodeEntry(ByteSource& source, const ArchiveEntry& entry, uint64_t limit,
                         const std::string& password, const DecodeSink& sink, std::string& detail)
{
    unsigned char header[LocalHeaderSize];
    if (!source.readExactly(entry.localOffset, header, sizeof header) ||
        get32(header) != LocalHeaderSignature) {
        detail = "local header missing or damaged";
        return DecodeResult::Damaged;
    }
    // The local header's own name and extra lengths, at offsets 26 and 28, place the data; they
    // can differ from the central header's.
    const uint64_t dataStart =
        entry.localOffset + LocalHeaderSize + get16(header + 26) + get16(header + 28);
    // The second test subtracts instead of adding, so a huge compressed size cannot wrap past the
    // limit.
    if (dataStart > limit || entry.compressedSize > limit - dataStart) {
        detail = "entry data overlaps the next entry or lies outside the archive";
        return DecodeResult::Damaged;
    }
    if (entry.method != MethodStored && entry.method != MethodDeflated) {
        detail = "compression method " + std::to_string(entry.method) + " is not supported";
        return DecodeResult::Unsupported;
    }
    uint64_t position = dataStart;
    uint64_t remaining = entry.compressedSize;
    std::unique_ptr<ZipCrypto> crypto;
    if (entry.flags & FlagEncrypted) {
        if (password.empty()) {
            detail = "a password is required";
            return DecodeResult::NeedPassword;
        }
        unsigned char cryptHeader[ZipCryptoHeaderSize];
        if (remaining < ZipCryptoHeaderSize ||
            !source.readExactly(position, cryptHeader, sizeof cryptHeader)) {
            detail = "encryption header missing";
            return DecodeResult::Damaged;
        }
        crypto = std::make_unique<ZipCrypto>(password);
        crypto->decrypt(cryptHeader, sizeof cryptHeader);
        // The last decrypted header byte must equal the high byte of the DOS time when a data
        // descriptor follows, otherwise the high byte of the CRC.
        const unsigned char check =
            (entry.flags & FlagDescriptor) ? uint8_t(entry.dosTime >> 8) : uint8_t(entry.crc >> 24);
        if (cryptHeader[ZipCryptoHeaderSize - 1] != check) {
            detail = "incorrect password";
            return DecodeResult::BadPassword;
        }
        position += ZipCryptoHeaderSize;
        remaining -= ZipCryptoHeaderSize;
    }
    // Stored data is copied verbatim, so after the encryption header the compressed and
    // uncompressed sizes must match.
    if (entry.method == MethodStored && remaining != entry.uncompressedSize) {
        detail = "stored sizes disagree";
        return DecodeResult::SizeMismatch;
    }

    SizedOutput output(sink, entry.uncompressedSize);
    std::vector<unsigned char> input(ChunkSize);
    std::vector<unsigned char> inflated;
    InflateStream inflater;
    if (entry.method == MethodDeflated) {
        if (!inflater.ready) {
            detail = "out of memory";
            return DecodeResult::Damaged;
        }
        inflated.resize(ChunkSize);
    }
    // Stored data has no end marker, so it counts as ended from the start.
    bool streamEnded = entry.method == MethodStored;
    // The loop stops as soon as more than the declared size was produced, so no further input is
    // read.
    while (remaining > 0 && !output.overflowed()) {
        const size_t want = size_t(std::min<uint64_t>(remaining, ChunkSize));
        if (!source.readExactly(position, input.data(), want)) {
            detail = "entry data is truncated";
            return DecodeResult::Damaged;
        }
        position += want;
        remaining -= want;
        if (crypto)
            crypto->decrypt(input.data(), want);
        if (entry.method == MethodStored) {
            if (!output.write(input.data(), want))
                return DecodeResult::Stopped;
            continue;
        }
        z_stream& z = inflater.stream;
        z.next_in = input.data();
        z.avail_in = uInt(want);
        for (;;) {
            z.next_out = inflated.data();
            z.avail_out = uInt(inflated.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible with the current buffers, so it is
            // not treated as damage.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                detail = crypto ? "incorrect password or damaged data" : "damaged deflate data";
                // Deflate errors after decryption are reported as a CRC error, since a wrong
                // password that passed the one-byte check also produces invalid data.
                return crypto ? DecodeResult::CrcError : DecodeResult::Damaged;
            }
            if (!output.write(inflated.data(), inflated.size() - z.avail_out))
                return DecodeResult::Stopped;
            if (status == Z_STREAM_END) {
                streamEnded = true;
                break;
            }
            // Room left over means the input is used up; a full buffer may hide more output.
            if (z.avail_out != 0 || output.overflowed())
                break;
        }
        // After the deflate stream ends, any compressed bytes still remaining are not read.
        if (streamEnded)
            break;
    }
    // A size mismatch is reported before an early stream end or a CRC error.
    if (output.overflowed() || output.offered() != entry.uncompressedSize) {
        detail =
            "size differs from the declared " + std::to_string(entry.uncompressedSize) + " bytes";
        return DecodeResult::SizeMismatch;
    }
    if (!streamEnded) {
        detail = "deflate data ends early";
        return DecodeResult::Damaged;
    }
    if (output.crc() != entry.crc) {
        detail = "CRC error";
        return DecodeResult::CrcError;
    }
    return DecodeResult::Ok;
}
