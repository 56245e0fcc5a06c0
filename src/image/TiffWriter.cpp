/*
 * Encodes a QImage as a little-endian TIFF built in memory. The picture is first reduced to a 16-
 * or 256-entry palette or flattened to RGB, then cut into strips of about 8 KB that StripCoder
 * lays out row by row and optionally LZW-codes, with the two halves coded on two threads. The
 * coded strips follow the 8-byte header, each at an even offset. The single image directory comes
 * last, with values too long for an entry stored after it, and the header's directory offset is
 * patched once that position is known.
 */
#include "ColorReduction.h"
#include "Lzw.h"
#include "TiffCodec.h"

#include <QtEndian>
#include <future>

// Pixels are read as the bytes of QImage's 32-bit format: B, G, R, X on this order.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the codecs assume little-endian pixels");

namespace {

// One directory entry with its values already in file byte order (little-endian).
struct Entry
{
    quint16 tag;
    quint16 type; // 3 SHORT, 4 LONG, 5 RATIONAL
    quint32 count;
    // Values of up to 4 bytes are stored inside the entry itself; longer ones go after the
    // directory, and the entry holds their offset.
    QByteArray values;
};

// Writes each value as a 16-bit little-endian SHORT and keeps only its low 16 bits.
QByteArray shorts(const QList<quint32>& values)
{
    QByteArray out;
    for (quint32 v : values) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    }
    return out;
}

QByteArray longs(const QList<quint32>& values)
{
    QByteArray out;
    for (quint32 v : values) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    }
    return out;
}

Entry shortEntry(quint16 tag, const QList<quint32>& values)
{
    // The count is the number of values, not bytes.
    return {tag, 3, quint32(values.size()), shorts(values)};
}

Entry longEntry(quint16 tag, const QList<quint32>& values)
{
    return {tag, 4, quint32(values.size()), longs(values)};
}

// Lays out and codes the strips of a picture.
struct StripCoder
{
    // Held by reference, so the coder must not outlive the image it codes.
    const QImage& source;
    bool palette;
    int bits;
    qint64 rowBytes;
    qint64 rowsPerStrip;
    bool lzw;
    bool predictor;

    // Codes strips from first up to but not including last. Each call has its own encoder, so two
    // calls can run on two threads without sharing state.
    QList<QByteArray> code(qint64 first, qint64 last) const
    {
        QList<QByteArray> coded;
        LzwEncoder encoder(8, LzwVariant::Tiff);
        QByteArray strip;
        for (qint64 s = first; s < last; ++s) {
            const qint64 y0 = s * rowsPerStrip;
            // The last strip may be shorter: with height 10 and 4 rows per strip, strip 2 starts
            // at row 8 and has 2 rows.
            const qint64 rows = std::min<qint64>(rowsPerStrip, source.height() - y0);
            // The buffer is zeroed for every strip because the 4-bit layout ORs nibbles into it.
            strip.fill('\0', qsizetype(rowBytes * rows));
            uchar* p = reinterpret_cast<uchar*>(strip.data());
            for (qint64 r = 0; r < rows; ++r, p += rowBytes)
                layOut(source.constScanLine(int(y0 + r)), p);
            coded.append(lzw ? encoder.encode(strip) : strip);
        }
        return coded;
    }

    void layOut(const uchar* line, uchar* p) const
    {
        const qint64 width = source.width();
        if (!palette) {
            // QImage keeps RGB32 pixels as B, G, R, X bytes in memory. With the predictor
            // each sample is stored as its difference to the pixel on the left: small in
            // photos, so LZW finds longer strings, and the file is smaller and written faster.
            quint32 left = 0;
            for (qint64 x = 0; x < width; ++x) {
                // Red is in bits 16 to 23, so each pixel is written as R, G, B. The uchar
                // subtraction wraps: 5 after 10 gives 251. Without the predictor, left stays 0 and
                // the samples are stored as they are.
                const quint32 pixel = qFromLittleEndian<quint32>(line + x * 4);
                p[x * 3] = uchar((pixel >> 16) - (left >> 16));
                p[x * 3 + 1] = uchar((pixel >> 8) - (left >> 8));
                p[x * 3 + 2] = uchar(pixel - left);
                if (predictor)
                    left = pixel;
            }
        } else if (bits == 8) {
            // The reduced picture holds one palette index per byte.
            std::copy(line, line + width, p);
        } else {
            // Packs two pixels per byte with even x in the high nibble, so indices 3 and 9 give
            // 0x39.
            for (qint64 x = 0; x < width; ++x)
                p[x / 2] |= uchar(x & 1 ? line[x] : line[x] << 4);
        }
    }
};

} // namespace

QByteArray encodeTiff(const QImage& image, const SaveOptions& options)
{
    const bool palette = options.samplesPerPixel == 1;
    // RGB always uses 8 bits. A palette uses 4 bits (16 colours) when 4 or fewer bits are asked
    // for, otherwise 8 bits (256 colours).
    const int bits = !palette ? 8 : options.bitsPerSample <= 4 ? 4 : 8;
    const QImage source = palette ? reduceColors(image, 1 << bits) : flattenToRgb(image);
    if (source.isNull())
        return {};
    const int samples = palette ? 1 : 3;
    const qint64 width = source.width(), height = source.height();
    // Rounds up to whole bytes: width 5 at 4 bits gives (20 + 7) / 8 = 3 bytes, and the last
    // nibble is padding.
    const qint64 rowBytes = (width * bits * samples + 7) / 8;
    // A 1000-pixel RGB row has 3000 bytes, which gives 2 rows per strip. Rows wider than 8192
    // bytes get one row per strip.
    const qint64 rowsPerStrip = std::max<qint64>(1, 8192 / rowBytes);

    // Strips are independent streams: the two halves of the picture are coded at once.
    const qint64 strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const bool predictor = options.tiffLzw && !palette;
    const StripCoder coder{source,       palette,         bits,     rowBytes,
                           rowsPerStrip, options.tiffLzw, predictor};
    // The coder lives until get() returns, so the pointer passed to the other thread stays valid.
    auto secondHalf = std::async(std::launch::async, &StripCoder::code, &coder, strips / 2, strips);
    QList<QByteArray> coded = coder.code(0, strips / 2);
    // Appending after the first half keeps the strips in picture order.
    coded += secondHalf.get();

    // "II" marks little-endian, then comes 42. The four zero bytes are the directory offset,
    // filled in once the directory's position is known.
    QByteArray out("II*\0\0\0\0\0", 8);
    QList<quint32> offsets, counts;
    for (const QByteArray& strip : coded) {
        offsets.append(quint32(out.size()));
        counts.append(quint32(strip.size()));
        out.append(strip);
        // Each strip starts on a word boundary.
        if (out.size() & 1)
            out.append('\0');
        // Offsets are written as 32-bit values, so the encoder stops before they could overflow
        // and returns an empty result.
        if (out.size() > 0xffff0000LL)
            return {};
    }

    // The tags are in ascending order, as TIFF requires; 317 and 320 are appended after 296 and
    // keep that order. Resolution is 72/1 per inch (unit 2).
    QList<Entry> entries = {
        longEntry(256, {quint32(width)}),
        longEntry(257, {quint32(height)}),
        shortEntry(258, QList<quint32>(samples, quint32(bits))),
        shortEntry(259, {options.tiffLzw ? 5u : 1u}),
        shortEntry(262, {palette ? 3u : 2u}),
        longEntry(273, offsets),
        shortEntry(277, {quint32(samples)}),
        longEntry(278, {quint32(rowsPerStrip)}),
        longEntry(279, counts),
        {282, 5, 1, longs({72, 1})},
        {283, 5, 1, longs({72, 1})},
        shortEntry(284, {1}),
        shortEntry(296, {2}),
    };
    if (predictor)
        entries.append(shortEntry(317, {2}));
    if (palette) {
        const QList<QRgb> colors = source.colorTable();
        // Three planes of 2^bits entries each: all reds, then all greens, then all blues. Unused
        // entries stay 0.
        QList<quint32> map(3 * (1 << bits), 0);
        for (int i = 0; i < colors.size(); ++i) {
            // Scales 8-bit channels to 16 bits: 255 * 257 = 65535.
            map[i] = quint32(qRed(colors[i]) * 257);
            map[(1 << bits) + i] = quint32(qGreen(colors[i]) * 257);
            map[2 * (1 << bits) + i] = quint32(qBlue(colors[i]) * 257);
        }
        entries.append(shortEntry(320, map));
    }

    const quint32 ifd = quint32(out.size());
    qToLittleEndian<quint32>(ifd, out.data() + 4);
    // Values start right after the count, the 12-byte entries and the next-directory offset: with
    // 13 entries, that is ifd + 162.
    qint64 extra = ifd + 2 + qint64(entries.size()) * 12 + 4;
    QByteArray directory = shorts({quint32(entries.size())});
    QByteArray values;
    for (const Entry& e : entries) {
        directory += shorts({e.tag, e.type}) + longs({e.count});
        if (e.values.size() <= 4) {
            directory += e.values.leftJustified(4, '\0');
        } else {
            directory += longs({quint32(extra + values.size())});
            values += e.values;
            // Keeps each out-of-line value at an even offset.
            if (values.size() & 1)
                values.append('\0');
        }
    }
    // A zero next-directory offset ends the file after one image.
    directory += longs({0});
    return out + directory + values;
}
