#pragma once

#include "ImageLimits.h"
#include "SaveOptions.h"

#include <QByteArray>
#include <QImage>

// PNG through libpng: every colour type and depth is read (16-bit samples are scaled to 8,
// transparency becomes alpha).
bool decodePng(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits = {});

// Writes an 8-bit palette (one sample per pixel) or 24-bit RGB.
QByteArray encodePng(const QImage& image, const SaveOptions& options);
