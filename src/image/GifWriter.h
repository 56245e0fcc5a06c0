#pragma once

#include "SaveOptions.h"

#include <QByteArray>
#include <QImage>

// Writes a single-frame GIF whose global palette has 2^bitsPerSample entries (1 to 8
// bits); the picture is reduced to that many colours first. Empty when the picture does
// not fit the format (sides above 65,535 pixels).
QByteArray encodeGif(const QImage& image, const SaveOptions& options);
