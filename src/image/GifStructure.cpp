/*
 * Walks a GIF block by block with one ByteReader and never decodes pixels. It reads the header,
 * the logical screen and the global colour table, then the extensions and images, until the
 * trailer. It succeeds only at a trailer that follows at least one image. Any read past the end
 * leaves the reader failed, and the walk then ends with the cut-off message.
 */
#include "GifStructure.h"

#include "ByteReader.h"

namespace {

// Skips a sequence of data sub-blocks up to and including its zero-length terminator.
bool skipSubBlocks(ByteReader& in)
{
    for (;;) {
        const quint8 size = in.u8();
        if (!in.ok())
            return false;
        if (size == 0)
            return true;
        if (!in.skip(size))
            return false;
    }
}

void skipColorTable(ByteReader& in, quint8 flags)
{
    // Bit 7 marks a table; its low three bits n give 2 << n entries of three bytes, so flags 0x87
    // skip 3 * 256 = 768 bytes.
    if (flags & 0x80)
        in.skip(3 * (qint64(2) << (flags & 7)));
}

} // namespace

bool checkGifStructure(QByteArrayView data, QString& error)
{
    ByteReader in(data);
    const QByteArrayView signature = in.bytes(6);
    if (signature != "GIF87a" && signature != "GIF89a") {
        error = QStringLiteral("not a GIF file");
        return false;
    }
    in.skip(4);
    const quint8 flags = in.u8();
    in.skip(2);
    skipColorTable(in, flags);
    bool hasImage = false;
    while (in.ok()) {
        const quint8 block = in.u8();
        if (!in.ok())
            break;
        if (block == ';') {
            if (hasImage)
                return true;
            error = QStringLiteral("the GIF file holds no picture");
            return false;
        }
        if (block == '!') {
            in.u8();
            if (!skipSubBlocks(in))
                break;
        } else if (block == ',') {
            in.skip(8);
            skipColorTable(in, in.u8());
            const quint8 codeSize = in.u8();
            // Only a code size that was actually read is judged; a failed read falls through to
            // skipSubBlocks and ends as cut off. The message gives the first code width, one more
            // than the size.
            if (in.ok() && (codeSize < 2 || codeSize > 11)) {
                error = QStringLiteral("the GIF file has LZW codes of %1 bits").arg(codeSize + 1);
                return false;
            }
            if (!skipSubBlocks(in))
                break;
            hasImage = true;
        } else {
            error = QStringLiteral("damaged GIF file: unknown block 0x%1").arg(block, 2, 16);
            return false;
        }
    }
    error = QStringLiteral("the GIF file is cut off");
    return false;
}
