/*
 * Reads a BMP by checking and stripping its 14-byte file header and handing the rest to the DIB
 * decoder. Writes an uncompressed bottom-up BMP in 24-bit colour, or with a 4- or 8-bit palette
 * after reducing the colours.
 */
#include "BmpCodec.h"

#include "ByteReader.h"
#include "ColorReduction.h"
#include "Dib.h"

#include <QDataStream>
#include <QIODevice>

bool decodeBmp(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits)
{
    ByteReader in(data);
    if (in.u8() != 'B' || in.u8() != 'M') {
        error = QStringLiteral("not a BMP file");
        return false;
    }
    // Skips the 4-byte file size and the 4 reserved bytes to reach the pixel-data offset, which
    // counts from the start of the file.
    in.skip(8);
    const quint32 offset = in.u32();
    if (!in.ok()) {
        error = QStringLiteral("the BMP header is cut off");
        return false;
    }
    DibOptions options;
    // The decoder gets only the bytes after the file header, so the offset moves back by 14. This
    // is done in 64 bits, so an offset below 14 turns negative instead of wrapping.
    options.pixelOffset = qint64(offset) - 14;
    return decodeDib(data.sliced(14), options, image, error, limits);
}

// Pixels are read as the bytes of QImage's 32-bit format: B, G, R, X on this order.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the codecs assume little-endian pixels");

QByteArray encodeBmp(const QImage& image, const SaveOptions& options)
{
    const bool palette = options.samplesPerPixel == 1;
    const int bits = !palette ? 24 : options.bitsPerSample <= 4 ? 4 : 8;
    const QImage source = palette ? reduceColors(image, 1 << bits) : flattenToRgb(image);
    if (source.isNull())
        return {};
    const QList<QRgb> colors = palette ? source.colorTable() : QList<QRgb>{};
    const qint64 width = source.width(), height = source.height();
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take (120 + 31) / 32 * 4 = 16
    // bytes, and at 4 bits (20 + 31) / 32 * 4 = 4.
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    const qint64 offset = 14 + 40 + qint64(colors.size()) * 4;
    const qint64 fileSize = offset + stride * height;
    if (fileSize > 0xffffffffLL)
        return {};

    QByteArray out;
    out.reserve(qsizetype(fileSize));
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("BM", 2);
    s << quint32(fileSize) << quint32(0) << quint32(offset);
    s << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(bits) << quint32(0)
      << quint32(stride * height) << qint32(2835) << qint32(2835) << quint32(colors.size())
      << quint32(0);
    for (QRgb c : colors)
        s << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(0);
    QByteArray row(qsizetype(stride), '\0');
    // A positive height in the header means bottom-up, so the last scan line is written first.
    for (qint64 y = height - 1; y >= 0; --y) {
        row.fill('\0');
        uchar* p = reinterpret_cast<uchar*>(row.data());
        const uchar* line = source.constScanLine(int(y));
        if (bits == 24) {
            // QImage keeps RGB32 pixels as B, G, R, X bytes in memory, as BMP wants them.
            for (qint64 x = 0; x < width; ++x)
                memcpy(p + x * 3, line + x * 4, 3);
        } else if (bits == 8) {
            memcpy(p, line, size_t(width));
        } else {
            // Even pixels go to the high nibble and odd ones to the low; the row was zeroed, so
            // OR-ing fills it.
            for (qint64 x = 0; x < width; ++x)
                p[x / 2] |= uchar(x & 1 ? line[x] : line[x] << 4);
        }
        s.writeRawData(row.constData(), int(stride));
    }
    return out;
}
