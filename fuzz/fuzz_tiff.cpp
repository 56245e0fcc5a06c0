#include "image/TiffCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Smaller limits than the program's keep each run fast; the checks are the same code.
    ImageLimits limits;
    limits.maxBytes = qint64(64) << 20;
    QImage image;
    QString error;
    decodeTiff(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), image, error,
               limits);
    return 0;
}
