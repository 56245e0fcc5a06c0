// GIF reading: our block walk, then Qt's decoder behind it with our size checks.
#include "image/ImageIO.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

// Qt finds its image plugins through the application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Smaller limits than the program's keep each run fast; the checks are the same code.
    ImageLimits limits;
    limits.maxBytes = qint64(64) << 20;
    QImage image;
    QString error;
    decodeImage(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                ImageFormat::Gif, image, error, limits);
    return 0;
}
