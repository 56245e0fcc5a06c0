#pragma once

// The shared body of the metafile players' fuzz targets.
#include "image/ImageLimits.h"

#include <QByteArrayView>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Text records need fonts, which need a QGuiApplication; the offscreen platform has them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

template <typename Decoder> int playMetafile(Decoder decode, const uint8_t* data, size_t size)
{
    // Smaller limits than the program's keep each run fast; the checks are the same code.
    ImageLimits limits;
    limits.maxBytes = qint64(16) << 20;
    QImage image;
    QString error;
    decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), image, error,
           limits);
    return 0;
}
