#pragma once

#include <QByteArray>
#include <QString>

// The LZW coding of GIF and TIFF. Both share the dictionary and the 12-bit code limit;
// they differ in bit order and in when the code width grows.
enum class LzwVariant {
    Gif,  // codes packed from the least significant bit, width grows at 2^n codes
    Tiff, // codes packed from the most significant bit, width grows one code early
};

// Encodes bytes whose values fit in minCodeSize bits (TIFF always uses 8), starting with
// a clear code and ending with the end-of-information code.
QByteArray lzwEncode(QByteArrayView data, int minCodeSize, LzwVariant variant);

// Decodes a TIFF LZW stream into exactly out.size() bytes. False on codes the dictionary
// cannot hold and on streams that end before filling the output.
bool lzwDecodeTiff(QByteArrayView data, QByteArray& out, QString& error);
