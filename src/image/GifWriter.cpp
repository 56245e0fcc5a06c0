/*
 * Builds a GIF87a file by hand. The picture is reduced to 2^bits palette indices, then the header,
 * the global palette and one full-size image descriptor are written in little-endian order. The
 * indices are then LZW-coded and split into sub-blocks before the trailer.
 */
#include "GifWriter.h"

#include "ColorReduction.h"
#include "Lzw.h"

QByteArray encodeGif(const QImage& image, const SaveOptions& options)
{
    const int bits = std::clamp(options.bitsPerSample, 1, 8);
    const QImage indexed = reduceColors(image, 1 << bits);
    if (indexed.isNull() || indexed.width() > 0xffff || indexed.height() > 0xffff)
        return {};
    QByteArray out("GIF87a");
    auto put16 = [&out](int value) {
        out.append(char(value & 0xff));
        out.append(char(value >> 8));
    };
    put16(indexed.width());
    put16(indexed.height());
    // The flags mark a global table and set both the colour resolution and the table size to bits
    // - 1; for 4 bits this is 0x80 | 0x30 | 0x03 = 0xB3, a 16-entry table.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.append('\0');
    out.append('\0');
    const QList<QRgb> colors = indexed.colorTable();
    for (int i = 0; i < (1 << bits); ++i) {
        // A palette shorter than 2^bits is padded with black, so the table has exactly the size
        // the flags announce.
        const QRgb c = colors.value(i, qRgb(0, 0, 0));
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    put16(0);
    put16(0);
    put16(indexed.width());
    put16(indexed.height());
    out.append('\0');

    QByteArray pixels;
    pixels.reserve(qsizetype(indexed.width()) * indexed.height());
    for (int y = 0; y < indexed.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), indexed.width());
    // GIF needs at least two bits of code size even for two-colour pictures.
    const int codeSize = std::max(2, bits);
    const QByteArray coded = LzwEncoder(codeSize, LzwVariant::Gif).encode(pixels);
    out.append(char(codeSize));
    // Each sub-block holds at most 255 bytes behind its length byte: 600 coded bytes become blocks
    // of 255, 255 and 90.
    for (qsizetype at = 0; at < coded.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, coded.size() - at);
        out.append(char(n));
        out.append(coded.constData() + at, n);
    }
    out.append('\0');
    out.append(';');
    return out;
}
