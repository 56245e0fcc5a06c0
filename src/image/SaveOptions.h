#pragma once

// How a picture is stored. One sample per pixel means a palette of at most
// 2^bitsPerSample colours (the picture is reduced first when it has more); three
// samples per pixel mean 24-bit colour.
struct SaveOptions
{
    int bitsPerSample = 8;
    int samplesPerPixel = 1;
    int jpegQuality = 100; // 0 to 100
    bool tiffLzw = true;   // TIFF compression: LZW, else none
};
