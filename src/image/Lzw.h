#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// The LZW coding of GIF and TIFF. Both share the dictionary and the 12-bit code limit;
// they differ in bit order and in when the code width grows.
enum class LzwVariant {
    Gif,  // codes packed from the least significant bit, width grows at 2^n codes
    Tiff, // codes packed from the most significant bit, width grows one code early
};

// Encodes bytes whose values fit in minCodeSize bits (TIFF always uses 8). One encoder
// serves many streams (a TIFF file has one per strip) without setting up its table again.
class LzwEncoder
{
public:
    LzwEncoder(int minCodeSize, LzwVariant variant);
    ~LzwEncoder();
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    // One complete stream: a clear code first, the end-of-information code last.
    QByteArray encode(QByteArrayView data);

private:
    class Dictionary;
    template <LzwVariant variant> uchar* encodeAs(QByteArrayView data, uchar* out);
    int m_minCodeSize;
    LzwVariant m_variant;
    std::unique_ptr<Dictionary> m_dictionary;
};

// Decodes a TIFF LZW stream into exactly out.size() bytes. False on codes the dictionary
// cannot hold and on streams that end before filling the output.
bool lzwDecodeTiff(QByteArrayView data, QByteArray& out, QString& error);
