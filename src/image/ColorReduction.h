#pragma once

#include <QImage>

// The picture as opaque 24-bit colour (RGB32): transparent pixels are laid onto white,
// since none of the formats we write keeps alpha.
QImage flattenToRgb(const QImage& image);

// Reduces a picture to at most maxColors colours (1 to 256) and returns it as Indexed8
// with its palette as colour table. A picture that already has maxColors colours or fewer
// keeps exactly those colours; otherwise median cut picks the palette.
QImage reduceColors(const QImage& image, int maxColors);
