/*
 * Turns a device-independent bitmap into a QImage. decodeDib runs the steps in order: readHeader
 * parses the header and any colour masks and fills in default masks, the size is checked against
 * the limits, readPalette reads the colour table, and then the pixels are read. Uncompressed
 * pixels are read row by row from the stream, while RLE pixels are first expanded by decodeRle
 * into a buffer of indices. Every step reads from one ByteReader, so each leaves it where the next
 * expects to start. For icons the reader ends on the AND mask, which applyIconMask reads last.
 */
#include "Dib.h"

#include "ByteReader.h"

#include <QList>
#include <bit>
#include <vector>

namespace {

// Values of the header's compression field; readHeader rejects any other value.
enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// Parsed header fields shared by every step. readHeader fills the masks, which decodeDib reads
// through Channel; readPalette fills the palette.
struct Header
{
    qint64 width = 0;
    qint64 height = 0; // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = Rgb;
    quint32 masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    quint32 colorsUsed = 0;
    QList<QRgb> palette;
};

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits (so that 5-bit
// 31 becomes 255 and 6-bit 50 becomes 203), or cut to its top 8 bits.
struct Channel
{
    int shift = 0;
    int bits = 0;
    // shift is the mask's lowest set bit and bits its width, so 0x07e0 gives shift 5 and bits 6. A
    // zero mask leaves bits at 0, and the channel then reads as 0.
    explicit Channel(quint32 mask)
    {
        if (mask) {
            shift = std::countr_zero(mask);
            bits = std::bit_width(mask >> shift);
        }
    }
    int value(quint32 pixel, quint32 mask) const
    {
        if (!bits)
            return 0;
        const quint32 v = (pixel & mask) >> shift;
        // Channels wider than 8 bits keep only their top 8 bits, so a 10-bit 1023 becomes 255.
        if (bits >= 8)
            return int((v >> (bits - 8)) & 0xff);
        int result = int(v << (8 - bits));
        // Each pass copies the bits filled so far below themselves, doubling them until 8 are
        // covered: 1-bit 1 goes 128, 192, 240, then 255.
        for (int filled = bits; filled < 8; filled *= 2)
            result |= result >> filled;
        return result & 0xff;
    }
};

// Reads either a 12-byte core header with 16-bit sizes or one of the info header sizes. It leaves
// the reader after the header, or after the masks when they follow a 40-byte header, which is
// where readPalette starts. It fails on unknown sizes, on truncation, and on bit counts or
// compressions that decodeDib does not draw.
bool readHeader(ByteReader& in, Header& h, const DibOptions& options, QString& error)
{
    const quint32 size = in.u32();
    if (size == 12) {
        h.width = in.u16();
        h.height = in.u16();
        in.u16();
        h.bitCount = in.u16();
    } else if (size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124) {
        h.width = in.i32();
        const qint32 height = in.i32();
        in.u16();
        h.bitCount = in.u16();
        h.compression = in.u32();
        // Skips the image size and both resolutions.
        in.skip(12);
        h.colorsUsed = in.u32();
        // The count of important colours is not used.
        in.u32();
        // A negative height marks rows stored top to bottom. The magnitude is negated in 64 bits,
        // so even the most negative 32-bit value does not overflow.
        if (height < 0) {
            h.topDown = true;
            h.height = -qint64(height);
        } else {
            h.height = height;
        }
        const bool fields = h.compression == BitFields || h.compression == AlphaBitFields;
        if (size >= 52 || fields) {
            // Headers of 56 bytes or more, and alpha bit fields, carry a fourth, alpha, mask.
            for (int i = 0; i < (size >= 56 || h.compression == AlphaBitFields ? 4 : 3); ++i)
                h.masks[i] = in.u32();
        }
        // Masks that follow a 40-byte header belong to the header for the palette offset.
        if (size > 40 || !fields)
            in.seek(size);
    } else {
        error = QStringLiteral("unknown bitmap header size %1").arg(size);
        return false;
    }
    if (!in.ok()) {
        error = QStringLiteral("the bitmap header is cut off");
        return false;
    }
    // An icon's height covers the colour bitmap and the mask together, so 32×64 in the header
    // means 32 rows of pixels.
    if (options.icon)
        h.height /= 2;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        error = QStringLiteral("unsupported bit count %1").arg(h.bitCount);
        return false;
    }
    // RLE is decoded only bottom-up and only at its own bit count; bit fields need 16 or 32 bits.
    const bool valid = (h.compression == Rgb) ||
                       (h.compression == Rle8 && h.bitCount == 8 && !h.topDown) ||
                       (h.compression == Rle4 && h.bitCount == 4 && !h.topDown) ||
                       ((h.compression == BitFields || h.compression == AlphaBitFields) &&
                        (h.bitCount == 16 || h.bitCount == 32));
    if (!valid) {
        error = QStringLiteral("unsupported compression %1 at %2 bits")
                    .arg(h.compression)
                    .arg(h.bitCount);
        return false;
    }
    // Uncompressed 16-bit pixels are 5-5-5 with the top bit unused.
    if (h.compression == Rgb && h.bitCount == 16) {
        h.masks[0] = 0x7c00;
        h.masks[1] = 0x03e0;
        h.masks[2] = 0x001f;
        h.masks[3] = 0;
    } else if (h.compression == Rgb && h.bitCount == 32) {
        h.masks[0] = 0xff0000;
        h.masks[1] = 0xff00;
        h.masks[2] = 0xff;
        // Icons keep their alpha in the fourth byte; plain bitmaps leave it unused.
        h.masks[3] = options.icon ? 0xff000000 : 0;
    } else if (h.compression == BitFields && size < 56) {
        // With plain bit fields, a header shorter than 56 bytes gives no alpha.
        h.masks[3] = 0;
    }
    return true;
}

// Reads entries stored as blue, green and red, plus a reserved byte outside core headers.
// colorsUsed overrides the 2^bitCount count. Entries beyond 2^bitCount, and every entry for
// bitmaps above 8 bits, are skipped so that the reader reaches the pixels. Example: 8 bits with
// colorsUsed 300 reads 256 entries and skips 44×4 = 176 bytes.
bool readPalette(ByteReader& in, Header& h, quint32 headerSize, QString& error)
{
    const int entrySize = headerSize == 12 ? 3 : 4;
    const qint64 stored = h.colorsUsed ? h.colorsUsed : (h.bitCount <= 8 ? 1 << h.bitCount : 0);
    const qint64 used = h.bitCount <= 8 ? qMin<qint64>(stored, 1 << h.bitCount) : 0;
    // A table cut short is accepted if at least one entry was read; indices past it then draw
    // black through paletteColor.
    for (qint64 i = 0; i < used && in.remaining() >= entrySize; ++i) {
        const QByteArrayView e = in.bytes(entrySize);
        h.palette.append(qRgb(uchar(e[2]), uchar(e[1]), uchar(e[0])));
    }
    if (h.bitCount <= 8 && h.palette.isEmpty()) {
        error = QStringLiteral("the bitmap has no palette");
        return false;
    }
    if (stored > used && !in.skip((stored - used) * entrySize)) {
        error = QStringLiteral("the bitmap palette is cut off");
        return false;
    }
    return true;
}

// Decodes RLE4 or RLE8 into one palette index per pixel, rows bottom-up as stored.
// Pixels the stream never sets keep index 0. The stream must end with its end-of-bitmap
// code, so that a file cut short is noticed even after its last full line.
bool decodeRle(ByteReader& in, const Header& h, std::vector<quint8>& indices, QString& error)
{
    const qint64 w = h.width;
    qint64 x = 0, y = 0;
    // Pixels outside the picture, from overlong runs or deltas, advance x but are not stored.
    auto put = [&](quint8 index) {
        if (x < w && y < h.height)
            indices[size_t(y * w + x)] = index;
        ++x;
    };
    // In RLE4 a run repeats the two nibbles of its byte in turn, high nibble first: count 5 of
    // 0x12 gives 1, 2, 1, 2, 1.
    const bool four = h.compression == Rle4;
    for (;;) {
        const quint8 count = in.u8();
        const quint8 value = in.u8();
        if (!in.ok())
            break;
        if (count) {
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        // A zero count starts an escape. Value 0 ends the line, 1 ends the bitmap, 2 moves by a
        // delta, and a larger value is an absolute run of that many pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            x += in.u8();
            y += in.u8();
        } else {
            // Absolute runs are padded to an even byte count: 5 RLE4 pixels use 3 bytes and read
            // 4, and 3 RLE8 pixels read 4.
            const int bytes = four ? (value + 1) / 2 : value;
            const QByteArrayView run = in.bytes(bytes + (bytes & 1));
            if (!in.ok())
                break;
            for (int i = 0; i < value; ++i) {
                const quint8 b = quint8(run[four ? i / 2 : i]);
                put(four ? ((i & 1) ? b & 15 : b >> 4) : b);
            }
        }
    }
    // Reached only when the stream runs out before its end-of-bitmap code.
    error = QStringLiteral("the compressed bitmap is cut off");
    return false;
}

// Indices past the palette, from a short table or stray pixel values, draw black.
QRgb paletteColor(const Header& h, quint32 index)
{
    return index < quint32(h.palette.size()) ? h.palette[index] : qRgb(0, 0, 0);
}

// Reads the 1-bit AND mask that follows the colour bitmap. Its rows run bottom-up, most
// significant bit first, and each row is padded to 4 bytes, so a width of 20 gives 4 bytes per
// row. A set bit makes the pixel fully transparent and a clear bit makes it fully opaque.
bool applyIconMask(ByteReader& in, const Header& h, QImage& image, QString& error)
{
    const qint64 stride = ((h.width + 31) / 32) * 4;
    const QByteArrayView mask = in.bytes(stride * h.height);
    if (!in.ok()) {
        error = QStringLiteral("the icon mask is cut off");
        return false;
    }
    if (image.format() == QImage::Format_ARGB32) {
        // 32-bit entries carry their own alpha unless every pixel is transparent.
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]))
                    return true;
        }
    }
    // Otherwise the mask alone decides every pixel's alpha.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (qint64 row = 0; row < h.height; ++row) {
        const uchar* bits = reinterpret_cast<const uchar*>(mask.data()) + row * stride;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(int(h.height - 1 - row)));
        for (qint64 x = 0; x < h.width; ++x) {
            const bool transparent = (bits[x / 8] >> (7 - x % 8)) & 1;
            line[x] = transparent ? 0 : (line[x] | 0xff000000);
        }
    }
    return true;
}

} // namespace

// Returns false with error set by whichever step failed. If the icon mask fails, the image is also
// reset to null.
bool decodeDib(QByteArrayView dib, const DibOptions& options, QImage& image, QString& error,
               const ImageLimits& limits)
{
    ByteReader in(dib);
    Header h;
    if (!readHeader(in, h, options, error))
        return false;
    if (!checkImageSize(h.width, h.height, limits, error))
        return false;
    // The header size is read again from the first four bytes, which readHeader has already shown
    // exist. readPalette needs it to choose 3- or 4-byte entries.
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.data());
    if (!readPalette(in, h, headerSize, error))
        return false;
    // An offset outside the data is ignored, and the pixels are then taken from where the palette
    // ended.
    if (options.pixelOffset >= 0 && options.pixelOffset < dib.size())
        in.seek(options.pixelOffset);

    // Rows are padded to 4 bytes: 10 pixels at 24 bits take 240 bits, which round up to 256 bits,
    // so 32 bytes.
    const qint64 stride = ((h.width * h.bitCount + 31) / 32) * 4;
    std::vector<quint8> rle;
    if (h.compression == Rle4 || h.compression == Rle8) {
        // Each two-byte run yields at most 255 pixels: a short stream cannot fill a huge picture.
        if (h.width * h.height > (in.remaining() / 2 + 1) * 255 + h.height) {
            error = QStringLiteral("the compressed bitmap is too short for its size");
            return false;
        }
        // One index per pixel, rows bottom-up, all starting at index 0.
        rle.assign(size_t(h.width * h.height), 0);
        if (!decodeRle(in, h, rle, error))
            return false;
    } else if (in.remaining() < stride * h.height) {
        error = QStringLiteral("the bitmap is cut off");
        return false;
    }

    // 16- and 32-bit pixels with an alpha mask give ARGB32; 32-bit icons get that mask from
    // readHeader.
    const bool alpha = h.masks[3] != 0 && (h.bitCount == 32 || h.bitCount == 16);
    image = newImage(h.width, h.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
                     limits, error);
    if (image.isNull())
        return false;
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alphaChannel(h.masks[3]);
    for (qint64 row = 0; row < h.height; ++row) {
        // Stored row 0 is the bottom line unless the header said top-down; RLE rows are always
        // bottom-up.
        const int y = int(h.topDown ? row : h.height - 1 - row);
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (!rle.empty()) {
            const quint8* indices = rle.data() + row * h.width;
            for (qint64 x = 0; x < h.width; ++x)
                line[x] = paletteColor(h, indices[x]);
            continue;
        }
        // The earlier size check guarantees a full padded row remains each time, and reading it
        // leaves the reader at the next row.
        const uchar* p = reinterpret_cast<const uchar*>(in.bytes(stride).data());
        for (qint64 x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1:
            case 4:
            case 8: {
                // Sub-byte pixels are packed most significant first: at 4 bits, x = 3 is the low
                // nibble of byte 1.
                const qint64 bit = x * h.bitCount;
                const int mask = (1 << h.bitCount) - 1;
                line[x] = paletteColor(h, (p[bit / 8] >> (8 - h.bitCount - bit % 8)) & mask);
                break;
            }
            case 24:
                // 24-bit pixels are stored blue, green, red.
                line[x] = qRgb(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]);
                break;
            default: {
                const quint32 pixel = h.bitCount == 16 ? qFromLittleEndian<quint16>(p + x * 2)
                                                       : qFromLittleEndian<quint32>(p + x * 4);
                line[x] = qRgba(red.value(pixel, h.masks[0]), green.value(pixel, h.masks[1]),
                                blue.value(pixel, h.masks[2]),
                                alpha ? alphaChannel.value(pixel, h.masks[3]) : 255);
            }
            }
        }
    }
    // The mask follows the pixels, so it can only be read after every row has been consumed.
    if (options.icon && !applyIconMask(in, h, image, error)) {
        image = QImage();
        return false;
    }
    return true;
}
