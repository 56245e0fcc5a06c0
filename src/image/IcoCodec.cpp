/*
 * Reads an icon or cursor directory and picks one entry. It hands that entry's bytes to the PNG or
 * DIB decoder, which does all pixel work under the same limits.
 */
#include "IcoCodec.h"

#include "ByteReader.h"
#include "Dib.h"
#include "PngCodec.h"

bool decodeIco(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits)
{
    ByteReader in(data);
    const quint16 reserved = in.u16(), type = in.u16(), count = in.u16();
    if (!in.ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) {
        error = QStringLiteral("not an icon file");
        return false;
    }
    qint64 bestArea = -1;
    int bestBits = -1;
    quint32 bestOffset = 0, bestSize = 0;
    for (int i = 0; i < count; ++i) {
        // A width or height byte of 0 stands for 256, so a 0 x 0 entry counts as 65,536 pixels.
        const int w = in.u8(), h = in.u8();
        in.skip(4);
        // Only icons carry a bit depth here; for cursors the field is read and ignored, so their
        // depth stays 0.
        const int bits = type == 1 ? in.u16() : 0;
        if (type == 2)
            in.u16();
        const quint32 size = in.u32(), offset = in.u32();
        if (!in.ok()) {
            error = QStringLiteral("the icon directory is cut off");
            return false;
        }
        const qint64 area = qint64(w ? w : 256) * (h ? h : 256);
        // The strict comparisons keep the first of several equal entries.
        if (area > bestArea || (area == bestArea && bits > bestBits)) {
            bestArea = area;
            bestBits = bits;
            bestOffset = offset;
            bestSize = size;
        }
    }
    // The check compares the offset first and then the remaining length, so offset + size is never
    // computed and cannot overflow.
    if (bestOffset >= quint64(data.size()) || bestSize > data.size() - bestOffset) {
        error = QStringLiteral("the icon image lies outside the file");
        return false;
    }
    const QByteArrayView entry = data.sliced(bestOffset, bestSize);
    if (entry.startsWith("\x89PNG"))
        return decodePng(entry, image, error, limits);
    DibOptions options;
    options.icon = true;
    return decodeDib(entry, options, image, error, limits);
}
