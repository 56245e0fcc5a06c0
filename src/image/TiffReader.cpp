/*
 * Decodes the first page of a TIFF file held in memory. The byte order mark and the whole chain of
 * directories are walked first, to make sure the chain ends, and the wanted integer tags of the
 * first directory are kept in a map. checkLayout turns those tags into a Layout. Each strip is
 * then decompressed (none, LZW, PackBits or Deflate) into an exactly sized buffer. In each row the
 * horizontal predictor is undone and convertRow writes 32-bit pixels. The header's byte order,
 * stored in the Layout, is used by sample and undoPredictor for 16-bit data.
 */
#include "ByteReader.h"
#include "Lzw.h"
#include "TiffCodec.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <zlib.h>

namespace {

enum Tag : quint16 {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    Photometric = 262,
    StripOffsets = 273,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    StripByteCounts = 279,
    PlanarConfig = 284,
    Predictor = 317,
    ColorMap = 320,
    TileWidth = 322,
    ExtraSamples = 338,
    SampleFormat = 339,
};

// A chain longer than this is reported as a loop.
constexpr int kMaxDirectories = 4096;
// Bytes per value of each field type, indexed by type number.
constexpr int kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// The entries of one directory, each as its list of integer values.
using Directory = QMap<quint16, QList<quint32>>;

// Only these tags are stored; all others are stepped over.
bool isWanted(quint16 tag)
{
    switch (tag) {
    case ImageWidth:
    case ImageLength:
    case BitsPerSample:
    case Compression:
    case Photometric:
    case StripOffsets:
    case SamplesPerPixel:
    case RowsPerStrip:
    case StripByteCounts:
    case PlanarConfig:
    case Predictor:
    case ColorMap:
    case TileWidth:
    case ExtraSamples:
    case SampleFormat:
        return true;
    default:
        return false;
    }
}

// Reads the entries we use; with dir null only steps over the directory to its successor.
bool readDirectory(ByteReader& in, quint32 offset, Directory* dir, quint32& nextOffset,
                   QString& error)
{
    // Each entry is 12 bytes: tag, type, count, then either the values themselves when they fit in
    // 4 bytes or an offset to them.
    in.seek(offset);
    const int count = in.u16();
    // All values read from one directory never exceed the file's size, so overlapping
    // entries cannot make the reader slow.
    qint64 budget = in.size();
    // With dir null the loop body never runs, and only the next-directory offset is read.
    for (int i = 0; dir && i < count && in.ok(); ++i) {
        const quint16 tag = in.u16();
        const quint16 type = in.u16();
        const quint32 n = in.u32();
        // End of this entry: the 4-byte value field after tag, type and count.
        const qsizetype entryEnd = in.pos() + 4;
        // Every tag's values must lie inside the file, also those we do not use: a file cut
        // short is damaged wherever the cut falls.
        const int typeSize = type < std::size(kTypeSizes) ? kTypeSizes[type] : 0;
        // For a SHORT entry with 10 values (20 bytes) the field is an offset, and offset + 20 must
        // not pass the file's end.
        if (typeSize && quint64(n) * typeSize > 4 &&
            quint64(in.u32()) + quint64(n) * typeSize > quint64(in.size())) {
            error = QStringLiteral("a TIFF tag's values lie past the end of the file");
            return false;
        }
        // Returns to the value field, since the check above may have consumed it.
        in.seek(entryEnd - 4);
        // Only BYTE, SHORT and LONG values are read; for a tag that repeats, the first occurrence
        // is kept.
        const int size = type == 3 ? 2 : type == 4 ? 4 : type == 1 ? 1 : 0;
        if (size == 0 || !isWanted(tag) || dir->contains(tag)) {
            in.seek(entryEnd);
            continue;
        }
        // Every kept value costs one unit of the budget, which is the file size.
        budget -= n;
        if (budget < 0) {
            error = QStringLiteral("a TIFF tag claims more values than the file holds");
            return false;
        }
        // Values of 4 bytes or fewer sit in the entry itself; otherwise the field is their offset.
        if (quint64(n) * size > 4)
            in.seek(in.u32());
        QList<quint32> values;
        values.reserve(qsizetype(n));
        for (quint32 k = 0; k < n && in.ok(); ++k)
            values.append(type == 3 ? in.u16() : type == 4 ? in.u32() : in.u8());
        dir->insert(tag, values);
        in.seek(entryEnd);
    }
    // The next-directory offset follows the entries: at offset 8 with 10 entries it lies at
    // 8+2+120 = 130.
    in.seek(qint64(offset) + 2 + qint64(count) * 12);
    nextOffset = in.u32();
    if (!in.ok()) {
        error = QStringLiteral("the TIFF directory is cut off");
        return false;
    }
    return true;
}

// Reads the first directory after checking that the chain of directories ends.
bool readFirstDirectory(ByteReader& in, Directory& first, QString& error)
{
    // "II" means little-endian and "MM" big-endian, followed by the magic number 42.
    const quint8 b0 = in.u8(), b1 = in.u8();
    if (!(b0 == b1 && (b0 == 'I' || b0 == 'M'))) {
        error = QStringLiteral("not a TIFF file");
        return false;
    }
    in.setBigEndian(b0 == 'M');
    if (in.u16() != 42) {
        error = QStringLiteral("not a TIFF file");
        return false;
    }
    quint32 offset = in.u32();
    QSet<quint32> seen;
    for (int n = 0; offset != 0; ++n) {
        if (seen.contains(offset) || n == kMaxDirectories) {
            error = QStringLiteral("the TIFF directories form a loop");
            return false;
        }
        seen.insert(offset);
        // Only directory 0 is parsed; the rest are stepped over, and offset is overwritten with
        // each successor until 0 ends the chain.
        if (!readDirectory(in, offset, n == 0 ? &first : nullptr, offset, error))
            return false;
    }
    // An empty map means the first directory had none of the wanted tags.
    if (first.isEmpty()) {
        error = QStringLiteral("the TIFF file has no picture");
        return false;
    }
    return true;
}

// The first value of a tag, or the fallback when the tag is absent.
quint32 value(const Directory& dir, quint16 tag, quint32 fallback)
{
    const QList<quint32> v = dir.value(tag);
    return v.isEmpty() ? fallback : v[0];
}

// A header 0..127 copies n+1 literal bytes, -127..-1 repeats the next byte 1-n times (so 0xFE 0xAA
// gives three 0xAA), and -128 is skipped. Output past the strip is dropped, and literals are cut
// at the input's end.
bool unpackBits(QByteArrayView in, QByteArray& out, QString& error)
{
    qsizetype pos = 0, written = 0;
    while (written < out.size() && pos < in.size()) {
        const qint8 n = qint8(in[pos++]);
        if (n >= 0) {
            const qsizetype count = std::min<qsizetype>(n + 1, in.size() - pos);
            const qsizetype fit = std::min(count, out.size() - written);
            memcpy(out.data() + written, in.data() + pos, size_t(fit));
            pos += count;
            written += fit;
        } else if (n != -128 && pos < in.size()) {
            const qsizetype fit = std::min<qsizetype>(1 - n, out.size() - written);
            memset(out.data() + written, in[pos++], size_t(fit));
            written += fit;
        }
    }
    // The strip must be filled completely.
    if (written < out.size()) {
        error = QStringLiteral("the PackBits data ends early");
        return false;
    }
    return true;
}

// Inflates in one call, with Z_FINISH, into a buffer of exactly the strip's size. Z_BUF_ERROR is
// accepted because the output may fill before the stream's end, but no output space may be left
// over.
bool inflateStrip(QByteArrayView in, QByteArray& out, QString& error)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = QStringLiteral("zlib failed to start");
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    const uInt missing = z.avail_out;
    inflateEnd(&z);
    // Data beyond the strip is ignored; a strip that ends early is damaged.
    if ((result != Z_STREAM_END && result != Z_BUF_ERROR && result != Z_OK) || missing) {
        error = QStringLiteral("damaged or short Deflate data in the TIFF file");
        return false;
    }
    return true;
}

// Per-picture decoding parameters: extra is the count of samples beyond colour (0 or 1 once
// checked), associatedAlpha marks premultiplied colour, bigEndian orders 16-bit samples, and
// rowBytes is the byte-padded row length.
struct Layout
{
    qint64 width, height;
    int bits, samples, photometric, extra;
    bool associatedAlpha;
    bool bigEndian;
    QList<quint32> colorMap;
    qint64 rowBytes;
};

// 16-bit values are rounded down to 8 bits: 65535 gives (65535+128)/257 = 255. Sub-byte values are
// read most significant bits first and scaled to 0..255, except palette indices: at 4 bits, 7
// becomes 7*255/15 = 119.
int sample(const uchar* row, const Layout& l, qint64 index)
{
    switch (l.bits) {
    case 8:
        return row[index];
    case 16: {
        const int v = l.bigEndian ? (row[index * 2] << 8) | row[index * 2 + 1]
                                  : (row[index * 2 + 1] << 8) | row[index * 2];
        return (v + 128) / 257;
    }
    default: {
        const qint64 bit = index * l.bits;
        const int max = (1 << l.bits) - 1;
        const int v = (row[bit / 8] >> (8 - l.bits - bit % 8)) & max;
        return l.photometric == 3 ? v : v * 255 / max;
    }
    }
}

void convertRow(const uchar* row, const Layout& l, QRgb* out)
{
    for (qint64 x = 0; x < l.width; ++x) {
        const qint64 base = x * l.samples;
        // The extra sample follows the colour samples: index 3 after RGB, index 1 after grey.
        int alpha = l.extra ? sample(row, l, base + (l.photometric == 2 ? 3 : 1)) : 255;
        switch (l.photometric) {
        case 0:
        case 1: {
            int v = sample(row, l, base);
            // Photometric 0 stores white as zero, so the value is inverted.
            if (l.photometric == 0)
                v = 255 - v;
            out[x] = qRgba(v, v, v, alpha);
            break;
        }
        case 2:
            out[x] = qRgba(sample(row, l, base), sample(row, l, base + 1), sample(row, l, base + 2),
                           alpha);
            break;
        // The colour map holds n red, then n green, then n blue 16-bit values; shifting by 8 keeps
        // the high byte, and indices past n give black.
        default: {
            const int v = sample(row, l, base);
            const qsizetype n = l.colorMap.size() / 3;
            out[x] = v < n ? qRgb(int(l.colorMap[v] >> 8), int(l.colorMap[n + v] >> 8),
                                  int(l.colorMap[2 * n + v] >> 8))
                           : qRgb(0, 0, 0);
        }
        }
        // Premultiplied colour is divided by alpha with rounding and capped at 255: c = 64 at
        // alpha 128 gives (16320+64)/128 = 128. Alpha 0 is left alone, which avoids dividing by
        // zero.
        if (l.associatedAlpha && alpha) {
            auto unmultiply = [alpha](int c) {
                return std::min(255, (c * 255 + alpha / 2) / alpha);
            };
            out[x] = qRgba(unmultiply(qRed(out[x])), unmultiply(qGreen(out[x])),
                           unmultiply(qBlue(out[x])), alpha);
        }
    }
}

// Each sample was stored as its difference from the same sample of the pixel before. The sums wrap
// modulo 256 for 8 bits and 65536 for 16 bits, with 16-bit samples read and written in the file's
// byte order.
void undoPredictor(uchar* row, const Layout& l)
{
    const qint64 n = l.width * l.samples;
    if (l.bits == 8) {
        for (qint64 i = l.samples; i < n; ++i)
            row[i] = uchar(row[i] + row[i - l.samples]);
        return;
    }
    for (qint64 i = l.samples; i < n; ++i) {
        uchar* p = row + i * 2;
        const uchar* q = row + (i - l.samples) * 2;
        const int hi = l.bigEndian ? 0 : 1, lo = 1 - hi;
        const int v = ((p[hi] << 8) | p[lo]) + ((q[hi] << 8) | q[lo]);
        p[hi] = uchar(v >> 8);
        p[lo] = uchar(v);
    }
}

// Missing BitsPerSample means 1, and all samples must share one size. Without Photometric, 3 or
// more samples mean RGB and fewer mean grey with black as zero. ExtraSamples defaults to 2, so
// only an explicit 1 marks premultiplied alpha. SampleFormat must be 1, and RGB needs 8 or 16
// bits.
bool checkLayout(const Directory& dir, Layout& l, QString& error)
{
    QList<quint32> bits = dir.value(BitsPerSample);
    if (bits.isEmpty())
        bits = {1};
    l.bits = int(bits[0]);
    for (quint32 b : bits)
        if (int(b) != l.bits) {
            error = QStringLiteral("TIFF samples of different sizes are not supported");
            return false;
        }
    l.samples = int(value(dir, SamplesPerPixel, 1));
    l.photometric = int(value(dir, Photometric, l.samples >= 3 ? 2 : 1));
    const int colorSamples = l.photometric == 2 ? 3 : 1;
    l.extra = l.samples - colorSamples;
    l.associatedAlpha = l.extra > 0 && value(dir, ExtraSamples, 2) == 1;
    const bool bitsOk = l.bits == 8 || l.bits == 16 ||
                        (l.photometric != 2 && (l.bits == 1 || l.bits == 2 || l.bits == 4));
    if (l.photometric > 3 || !bitsOk || l.extra < 0 || l.extra > 1 ||
        (l.photometric == 3 && l.extra) || value(dir, SampleFormat, 1) != 1) {
        error = QStringLiteral("unsupported TIFF layout: %1 samples of %2 bits, photometric %3")
                    .arg(l.samples)
                    .arg(l.bits)
                    .arg(l.photometric);
        return false;
    }
    if (dir.contains(TileWidth) || value(dir, PlanarConfig, 1) != 1) {
        error = QStringLiteral("tiled or planar TIFF pictures are not supported");
        return false;
    }
    if (l.photometric == 3) {
        l.colorMap = dir.value(ColorMap);
        // A palette needs three blocks of 2^bits entries, 48 values at 4 bits.
        if (l.colorMap.size() != 3 * (1 << l.bits)) {
            error = QStringLiteral("the TIFF palette has the wrong size");
            return false;
        }
    }
    // Rows are padded to whole bytes: 10 one-bit grey pixels take 2 bytes.
    l.rowBytes = (l.width * l.bits * l.samples + 7) / 8;
    return true;
}

} // namespace

bool decodeTiff(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits)
{
    ByteReader in(data);
    Directory dir;
    if (!readFirstDirectory(in, dir, error))
        return false;
    // Value-initialised so that fields not set here start at zero. The byte order was taken from
    // the header by readFirstDirectory.
    Layout l{};
    l.bigEndian = in.bigEndian();
    l.width = value(dir, ImageWidth, 0);
    l.height = value(dir, ImageLength, 0);
    if (!checkImageSize(l.width, l.height, limits, error) || !checkLayout(dir, l, error))
        return false;
    // 1 is uncompressed, 5 LZW, 32773 PackBits, and 8 and 32946 are both Deflate.
    const quint32 compression = value(dir, Compression, 1);
    if (compression != 1 && compression != 5 && compression != 8 && compression != 32946 &&
        compression != 32773) {
        error = QStringLiteral("unsupported TIFF compression %1").arg(compression);
        return false;
    }
    const quint32 predictor = value(dir, Predictor, 1);
    // The predictor is undone only for 8 and 16-bit samples, the only sizes of 8 or more that
    // checkLayout lets through.
    if (predictor != 1 && !(predictor == 2 && l.bits >= 8)) {
        error = QStringLiteral("unsupported TIFF predictor %1").arg(predictor);
        return false;
    }
    // A RowsPerStrip of 0 or none means a single strip. Height 100 with 30 rows per strip gives 4
    // strips, the last with 10 rows.
    const qint64 rowsPerStrip = std::clamp<qint64>(value(dir, RowsPerStrip, 0), 0, l.height);
    const qint64 stripRows = rowsPerStrip ? rowsPerStrip : l.height;
    const QList<quint32> offsets = dir.value(StripOffsets);
    QList<quint32> counts = dir.value(StripByteCounts);
    const qint64 strips = (l.height + stripRows - 1) / stripRows;
    // An uncompressed single strip with no byte count is assumed to span the whole picture, capped
    // at the file's size.
    if (counts.isEmpty() && compression == 1 && offsets.size() == 1)
        counts.append(quint32(std::min<qint64>(l.rowBytes * l.height, data.size())));
    if (offsets.size() < strips || counts.size() < strips) {
        error = QStringLiteral("the TIFF file lists too few strips");
        return false;
    }
    image = newImage(l.width, l.height, l.extra ? QImage::Format_ARGB32 : QImage::Format_RGB32,
                     limits, error);
    if (image.isNull())
        return false;
    QByteArray strip;
    for (qint64 s = 0; s < strips; ++s) {
        const qint64 rows = std::min(stripRows, l.height - s * stripRows);
        // A failed seek yields an empty view, and the ok() test that follows ends decoding as cut
        // off.
        const QByteArrayView raw = in.seek(offsets[s]) ? in.bytes(counts[s]) : QByteArrayView();
        if (!in.ok()) {
            error = QStringLiteral("the TIFF file is cut off");
            return false;
        }
        // Sized to exactly this strip's rows, which each decompressor must fill completely.
        strip.resize(qsizetype(l.rowBytes * rows));
        bool ok = true;
        if (compression == 1) {
            // Uncompressed strips need at least the strip's bytes; any extra is ignored.
            if (raw.size() < strip.size()) {
                error = QStringLiteral("the TIFF file is cut off");
                return false;
            }
            memcpy(strip.data(), raw.data(), size_t(strip.size()));
        } else if (compression == 5) {
            ok = lzwDecodeTiff(raw, strip, error);
        } else if (compression == 32773) {
            ok = unpackBits(raw, strip, error);
        } else {
            ok = inflateStrip(raw, strip, error);
        }
        if (!ok)
            return false;
        // The predictor is undone per row before conversion, and row r of strip s lands on image
        // line s*stripRows + r.
        for (qint64 r = 0; r < rows; ++r) {
            uchar* row = reinterpret_cast<uchar*>(strip.data()) + r * l.rowBytes;
            if (predictor == 2)
                undoPredictor(row, l);
            convertRow(row, l, reinterpret_cast<QRgb*>(image.scanLine(int(s * stripRows + r))));
        }
    }
    return true;
}
