/*
 * Reads and writes ZSoft PCX pictures held in memory. Decoding reads the 128-byte header, expands
 * the raw or run-length pixel stream into planes times bytesPerLine bytes per line, and then
 * fetches a palette, either the 16 colours in the header or the 256 that follow a marker at the
 * file's end. Each line is then turned into 32-bit pixels, from separate R, G, B (and A) plane
 * lines or from palette indices packed or split over bit planes. Encoding reduces or flattens the
 * picture, fills in the header, packs each plane line with runs that stop at the line's end, and
 * appends the 256-colour palette for 8 bits.
 */
#include "PcxCodec.h"

#include "ByteReader.h"
#include "ColorReduction.h"

#include <vector>

// Pixels are handed over as the bytes of QImage's 32-bit formats: B, G, R, A on this order.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the codecs assume little-endian pixels");

namespace {

// Pixel data starts at this offset whatever the header reads consumed, so decoding seeks here
// before unpacking.
constexpr int kHeaderSize = 128;

// Header fields as read; bytesPerLine counts one plane's line. Width and height are 64-bit so that
// max - min + 1 cannot overflow.
struct Header
{
    int bitsPerPixel = 0;
    int planes = 0;
    qint64 bytesPerLine = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool rle = true;
    QList<QRgb> palette16;
};

// Reads manufacturer, a skipped byte, encoding, bits per pixel, the window corners, four skipped
// bytes, 48 bytes of palette, a skipped byte, planes and bytesPerLine. Validity is checked only
// after all reads, through a single ok() test.
bool readHeader(ByteReader& in, Header& h, QString& error)
{
    const quint8 manufacturer = in.u8();
    in.u8();
    const quint8 encoding = in.u8();
    h.bitsPerPixel = in.u8();
    const int xmin = in.u16(), ymin = in.u16(), xmax = in.u16(), ymax = in.u16();
    in.skip(4);
    for (int i = 0; i < 16; ++i) {
        const int r = in.u8(), g = in.u8(), b = in.u8();
        h.palette16.append(qRgb(r, g, b));
    }
    in.u8();
    h.planes = in.u8();
    h.bytesPerLine = in.u16();
    if (!in.ok() || manufacturer != 0x0a || encoding > 1) {
        error = QStringLiteral("not a PCX file");
        return false;
    }
    h.rle = encoding == 1;
    // The window is inclusive: xmin 0 and xmax 639 give 640 columns.
    h.width = qint64(xmax) - xmin + 1;
    h.height = qint64(ymax) - ymin + 1;
    // The accepted layouts are packed 1/2/4/8-bit indices in one plane, 2 to 4 one-bit planes, and
    // 8-bit RGB or RGBA in three or four planes.
    const bool known = (h.planes == 1 && (h.bitsPerPixel == 1 || h.bitsPerPixel == 2 ||
                                          h.bitsPerPixel == 4 || h.bitsPerPixel == 8)) ||
                       (h.bitsPerPixel == 1 && h.planes >= 2 && h.planes <= 4) ||
                       (h.bitsPerPixel == 8 && (h.planes == 3 || h.planes == 4));
    if (!known) {
        error = QStringLiteral("unsupported PCX layout: %1 planes of %2 bits")
                    .arg(h.planes)
                    .arg(h.bitsPerPixel);
        return false;
    }
    // A plane line must hold width times bits: a 100-pixel 1-bit line needs 13 bytes, so
    // bytesPerLine 12 (96 bits) is refused. A width of 0 or less skips this test.
    if (h.width > 0 && h.bytesPerLine * 8 < h.width * h.bitsPerPixel) {
        error = QStringLiteral("the PCX lines are shorter than the picture is wide");
        return false;
    }
    return true;
}

// Expands the run-length stream into planes * bytesPerLine bytes for every line. Runs may
// cross line ends, as some writers let them.
bool unpack(ByteReader& in, const Header& h, std::vector<quint8>& out, QString& error)
{
    // Size of the whole unpacked stream, every plane of every line.
    const size_t total = size_t(h.bytesPerLine * h.planes * h.height);
    if (!h.rle) {
        // Uncompressed data must supply exactly total bytes.
        const QByteArrayView raw = in.bytes(qint64(total));
        if (!in.ok()) {
            error = QStringLiteral("the PCX file is cut off");
            return false;
        }
        out.assign(raw.begin(), raw.end());
        return true;
    }
    // One two-byte run gives at most 63 bytes: refuse streams that cannot fill the picture.
    if (qint64(total) > (in.remaining() / 2 + 1) * 63 + in.remaining()) {
        error = QStringLiteral("the PCX file is too short for its size");
        return false;
    }
    out.resize(total);
    size_t pos = 0;
    while (pos < total) {
        quint8 value = in.u8();
        size_t count = 1;
        // A byte of 0xC0 or more is a run header whose low six bits are the count and whose next
        // byte is the value; a count of 0 writes nothing.
        if (value >= 0xc0) {
            count = value & 0x3f;
            value = in.u8();
        }
        if (!in.ok()) {
            error = QStringLiteral("the PCX file is cut off");
            return false;
        }
        // A run reaching past the picture's end is cut short instead of overflowing the buffer.
        count = std::min(count, total - pos);
        std::fill_n(out.begin() + qsizetype(pos), count, value);
        pos += count;
    }
    return true;
}

// The palette; empty when an 8-bit picture lacks the one it must end with.
QList<QRgb> palette(ByteReader& in, const Header& h)
{
    // 8-bit single-plane pictures keep their palette in the last 769 bytes, a 0x0C marker and 256
    // RGB triples. The palette is only accepted when it starts at or after the read position, that
    // is, after the pixel stream.
    if (h.bitsPerPixel == 8 && h.planes == 1) {
        // The 256-colour palette follows a 0x0C marker at the very end, after the pixels.
        QList<QRgb> colors;
        if (in.pos() <= in.size() - 769 && in.seek(in.size() - 769) && in.u8() == 0x0c) {
            for (int i = 0; i < 256; ++i) {
                const int r = in.u8(), g = in.u8(), b = in.u8();
                colors.append(qRgb(r, g, b));
            }
        }
        return colors;
    }
    // Applies only to 1-bit single-plane pictures.
    if (h.bitsPerPixel * h.planes == 1) {
        // A two-colour header palette left all black means plain black and white.
        if (h.palette16[0] == h.palette16[1])
            return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    }
    // Other layouts use the header's 16 colours, enough for any 1, 2 or 4-bit index.
    return h.palette16;
}

} // namespace

bool decodePcx(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits)
{
    ByteReader in(data);
    Header h;
    if (!readHeader(in, h, error) || !checkImageSize(h.width, h.height, limits, error))
        return false;
    in.seek(kHeaderSize);
    std::vector<quint8> bytes;
    if (!unpack(in, h, bytes, error))
        return false;
    const QList<QRgb> colors = palette(in, h);
    // Only palette pictures need colours: 8-bit three- and four-plane pictures carry RGB(A)
    // directly. The header palette always has 16 entries, so this only fires for 8-bit pictures.
    if (colors.isEmpty() && h.planes == 1) {
        error = QStringLiteral("the PCX palette is missing or cut off");
        return false;
    }
    // Four 8-bit planes store alpha in the fourth.
    const bool alpha = h.planes == 4 && h.bitsPerPixel == 8;
    image = newImage(h.width, h.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
                     limits, error);
    if (image.isNull())
        return false;
    const qint64 lineBytes = h.bytesPerLine * h.planes;
    for (qint64 y = 0; y < h.height; ++y) {
        const quint8* line = bytes.data() + y * lineBytes;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < h.width; ++x) {
            // Colour lines hold whole planes one after another, R then G then B (then A), each
            // bytesPerLine long.
            if (h.bitsPerPixel == 8 && h.planes >= 3) {
                const qint64 bpl = h.bytesPerLine;
                out[x] = qRgba(line[x], line[bpl + x], line[2 * bpl + x],
                               alpha ? line[3 * bpl + x] : 255);
                continue;
            }
            int index = 0;
            if (h.planes == 1) {
                // Packed indices are read most significant bits first: at 2 bits, x = 5 is bit 10,
                // so byte 1 shifted right by 8-2-2 = 4.
                const qint64 bit = x * h.bitsPerPixel;
                index =
                    (line[bit / 8] >> (8 - h.bitsPerPixel - bit % 8)) & ((1 << h.bitsPerPixel) - 1);
            } else {
                // Plane p supplies bit p of the index; x = 10 reads bit 7-2 = 5 of byte 1 in each
                // plane line.
                for (int p = 0; p < h.planes; ++p)
                    index |= ((line[p * h.bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
            }
            // Indices past the palette are drawn black.
            out[x] = index < colors.size() ? colors[index] : qRgb(0, 0, 0);
        }
    }
    return true;
}

namespace {

// Packs one plane line into at most twice its size; runs never cross the line's end.
// Returns the end of the packed bytes.
uchar* packLine(uchar* out, const quint8* line, qint64 size)
{
    // Runs are capped at 63 by the 6-bit count. A single byte of 0xC0 or more must be written as a
    // run of one, or it would be read as a run header, which is why output can reach twice the
    // input.
    qint64 i = 0;
    while (i < size) {
        const quint8 value = line[i];
        int count = 1;
        while (i + count < size && count < 63 && line[i + count] == value)
            ++count;
        if (count > 1 || value >= 0xc0)
            *out++ = uchar(0xc0 | count);
        *out++ = value;
        i += count;
    }
    return out;
}

} // namespace

QByteArray encodePcx(const QImage& image, const SaveOptions& options)
{
    // One sample per pixel gives a palette of 4 bits when bitsPerSample is 4 or less, else 8 bits;
    // any other sample count gives 24-bit colour.
    const bool indexed = options.samplesPerPixel == 1;
    const int bits = !indexed ? 24 : options.bitsPerSample <= 4 ? 4 : 8;
    const QImage source = indexed ? reduceColors(image, 1 << bits) : flattenToRgb(image);
    // The window fields are 16-bit, so sides above 65535 cannot be stored and an empty array is
    // returned.
    if (source.isNull() || source.width() > 0xffff || source.height() > 0xffff)
        return {};
    // 24 bits become three 8-bit planes, 4 bits four 1-bit planes and 8 bits one 8-bit plane.
    const int planes = bits == 24 ? 3 : bits == 4 ? 4 : 1;
    const int planeBits = bits == 4 ? 1 : 8;
    const qint64 width = source.width();
    // Lines are rounded up to whole bytes and then to an even count: 100 pixels at 1 bit gives 13
    // bytes, then 14.
    qint64 bytesPerLine = (width * planeBits + 7) / 8;
    bytesPerLine += bytesPerLine & 1;

    QByteArray out(kHeaderSize, '\0');
    // Manufacturer 0x0A, then version 5, encoding 1 (run-length) and the bits per plane.
    out[0] = 0x0a;
    out[1] = 5;
    out[2] = 1;
    out[3] = char(planeBits);
    auto put16 = [&out](int at, int value) {
        out[at] = char(value & 0xff);
        out[at + 1] = char(value >> 8);
    };
    // The window starts at 0, so the far corner is each side minus one.
    put16(8, int(width - 1));
    put16(10, source.height() - 1);
    put16(12, 72);
    put16(14, 72);
    const QList<QRgb> colors = source.colorTable();
    // The header palette is filled only for 4 bits; entries beyond the colour table stay zero.
    if (bits == 4) {
        for (int i = 0; i < colors.size(); ++i) {
            out[16 + i * 3] = char(qRed(colors[i]));
            out[17 + i * 3] = char(qGreen(colors[i]));
            out[18 + i * 3] = char(qBlue(colors[i]));
        }
    }
    out[65] = char(planes);
    put16(66, int(bytesPerLine));
    put16(68, 1);

    // Room for the worst case, every byte written as a run of one.
    out.resize(kHeaderSize + qsizetype(source.height()) * planes * bytesPerLine * 2);
    // Write cursor into the preallocated buffer.
    uchar* end = reinterpret_cast<uchar*>(out.data()) + kHeaderSize;
    std::vector<quint8> plane(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < source.height(); ++y) {
        const uchar* line = source.constScanLine(y);
        for (int p = 0; p < planes; ++p) {
            // Cleared for every plane, so padding bytes and unset bits are written as 0.
            std::fill(plane.begin(), plane.end(), 0);
            if (bits == 24) {
                // QImage keeps RGB32 pixels as B, G, R, X bytes in memory.
                const uchar* channel = line + 2 - p;
                for (qint64 x = 0; x < width; ++x)
                    plane[size_t(x)] = channel[x * 4];
            } else if (bits == 8) {
                std::copy(line, line + width, plane.begin());
            } else {
                // Bit p of each index goes to plane p, most significant bit first, mirroring the
                // decoder.
                for (qint64 x = 0; x < width; ++x)
                    if ((line[x] >> p) & 1)
                        plane[size_t(x / 8)] |= quint8(0x80 >> (x % 8));
            }
            end = packLine(end, plane.data(), bytesPerLine);
        }
    }
    // Trims the worst-case buffer to the bytes actually packed.
    out.resize(end - reinterpret_cast<uchar*>(out.data()));
    // 8-bit files end with the 0x0C marker and 256 triples, padded with black; the decoder finds
    // them in the last 769 bytes.
    if (bits == 8) {
        out.append(char(0x0c));
        for (int i = 0; i < 256; ++i) {
            const QRgb c = colors.value(i, qRgb(0, 0, 0));
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    }
    return out;
}
