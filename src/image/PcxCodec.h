#pragma once

#include "ImageLimits.h"
#include "SaveOptions.h"

#include <QByteArray>
#include <QImage>

// ZSoft PCX: 1, 2, 4 and 8 bits with a palette (packed or in planes), 24-bit colour in
// three planes and 32-bit colour with alpha in four.
bool decodePcx(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits = {});

// Writes 24-bit colour in three planes, or a palette of 4 bits (four 1-bit planes,
// 16 colours) or 8 bits (one plane, 256-colour palette at the end).
QByteArray encodePcx(const QImage& image, const SaveOptions& options);
