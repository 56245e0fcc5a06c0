// Bitmap and icon decoding: both run through the same DIB decoder.
#include "image/BmpCodec.h"
#include "image/IcoCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Smaller limits than the program's keep each run fast; the checks are the same code.
    ImageLimits limits;
    limits.maxBytes = qint64(64) << 20;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QImage image;
    QString error;
    decodeBmp(bytes, image, error, limits);
    decodeIco(bytes, image, error, limits);
    return 0;
}
