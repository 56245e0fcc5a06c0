#include "Lzw.h"

#include <QtEndian>
#include <array>

namespace {

constexpr int kMaxBits = 12;
constexpr int kMaxCodes = 1 << kMaxBits;

// Packs codes into a buffer sized for the worst case by its owner, storing 32 bits at a
// time. TIFF packs from the most significant bit, GIF from the least.
template <LzwVariant variant> class BitWriter
{
public:
    explicit BitWriter(uchar* out) : m_out(out) {}
    void put(quint32 code, int width)
    {
        if constexpr (variant == LzwVariant::Tiff)
            m_bits = (m_bits << width) | code;
        else
            m_bits |= quint64(code) << m_count;
        m_count += width;
        if (m_count < 32)
            return;
        m_count -= 32;
        if constexpr (variant == LzwVariant::Tiff) {
            qToBigEndian(quint32(m_bits >> m_count), m_out);
        } else {
            qToLittleEndian(quint32(m_bits), m_out);
            m_bits >>= 32;
        }
        m_out += 4;
    }
    // Writes the bits still held, the last byte padded with zeros; returns the end.
    uchar* finish()
    {
        for (; m_count > 0; m_count -= 8) {
            if constexpr (variant == LzwVariant::Tiff) {
                *m_out++ = uchar(m_count >= 8 ? m_bits >> (m_count - 8) : m_bits << (8 - m_count));
            } else {
                *m_out++ = uchar(m_bits);
                m_bits >>= 8;
            }
        }
        return m_out;
    }

private:
    uchar* m_out;
    quint64 m_bits = 0;
    int m_count = 0;
};

} // namespace

// Open-addressing map from (prefix code, next byte) to code in 32 KiB, so that it stays in
// the first-level cache and clearing it costs less than tracking what was filled. A slot
// holds the 20-bit key above the 12-bit code; 0 is empty, as no code added is 0.
class LzwEncoder::Dictionary
{
public:
    static quint32 key(quint32 prefix, quint32 byte) { return prefix << 8 | byte; }

    // The code stored for key, or 0; index is then the free slot where it belongs.
    quint32 find(quint32 key, quint32& index) const
    {
        index = (key * 2654435761u) >> (32 - kBits);
        for (;;) {
            const quint32 slot = m_slots[index];
            if (slot == 0 || slot >> kMaxBits == key)
                return slot & (kMaxCodes - 1);
            index = (index + 1) & (kSize - 1);
        }
    }
    void insert(quint32 index, quint32 key, quint32 code)
    {
        m_slots[index] = key << kMaxBits | code;
    }
    void clear() { m_slots.fill(0); }

private:
    static constexpr int kBits = 13; // twice the 4,096 codes: short probe chains
    static constexpr quint32 kSize = 1u << kBits;
    std::array<quint32, kSize> m_slots{};
};

LzwEncoder::LzwEncoder(int minCodeSize, LzwVariant variant)
    : m_minCodeSize(minCodeSize), m_variant(variant), m_dictionary(std::make_unique<Dictionary>())
{}

LzwEncoder::~LzwEncoder() = default;

QByteArray LzwEncoder::encode(QByteArrayView data)
{
    // Every byte can cost a code of up to 12 bits, plus clear codes and the end code.
    QByteArray out(data.size() * 2 + 16, Qt::Uninitialized);
    uchar* begin = reinterpret_cast<uchar*>(out.data());
    const uchar* end = m_variant == LzwVariant::Tiff ? encodeAs<LzwVariant::Tiff>(data, begin)
                                                     : encodeAs<LzwVariant::Gif>(data, begin);
    out.resize(end - begin);
    return out;
}

template <LzwVariant variant> uchar* LzwEncoder::encodeAs(QByteArrayView data, uchar* out)
{
    const quint32 clear = 1u << m_minCodeSize;
    const quint32 end = clear + 1;
    // TIFF readers widen the code one code early, and expect a clear code before the table
    // would need 13-bit codes.
    constexpr quint32 early = variant == LzwVariant::Tiff ? 1 : 0;
    constexpr quint32 limit = variant == LzwVariant::Tiff ? kMaxCodes - 2 : kMaxCodes;
    BitWriter<variant> bits(out);
    Dictionary& dictionary = *m_dictionary;
    dictionary.clear();
    int width = 0;
    quint32 next = clear + 2;
    // The value of next at which the reader, one entry behind, needs one bit more; never
    // reached once codes have 12 bits.
    quint32 widen = 0;
    auto setWidth = [&](int bitsPerCode) {
        width = bitsPerCode;
        widen = width < kMaxBits ? (1u << width) + 1 - early : 0;
    };
    setWidth(m_minCodeSize + 1);
    auto grow = [&] {
        if (++next == widen)
            setWidth(width + 1);
    };
    bits.put(clear, width);
    if (!data.isEmpty()) {
        const uchar* p = reinterpret_cast<const uchar*>(data.data());
        const uchar* const last = p + data.size();
        quint32 prefix = *p++;
        for (; p != last; ++p) {
            const quint32 c = *p;
            const quint32 key = Dictionary::key(prefix, c);
            quint32 slot;
            const quint32 code = dictionary.find(key, slot);
            if (code != 0) {
                prefix = code;
                continue;
            }
            bits.put(prefix, width);
            if (next < limit) {
                dictionary.insert(slot, key, next);
                grow();
            } else {
                bits.put(clear, width);
                dictionary.clear();
                next = clear + 2;
                setWidth(m_minCodeSize + 1);
            }
            prefix = c;
        }
        bits.put(prefix, width);
        // The reader adds an entry after this code too, which may widen the end code.
        if (next < limit)
            grow();
    }
    bits.put(end, width);
    return bits.finish();
}

bool lzwDecodeTiff(QByteArrayView data, QByteArray& out, QString& error)
{
    constexpr int clear = 256, end = 257;
    std::array<quint16, kMaxCodes> prefix{};
    std::array<quint8, kMaxCodes> suffix{}, first{};
    std::array<quint16, kMaxCodes> length{};
    for (int i = 0; i < 256; ++i) {
        suffix[size_t(i)] = first[size_t(i)] = quint8(i);
        length[size_t(i)] = 1;
    }
    uchar* dst = reinterpret_cast<uchar*>(out.data());
    const qsizetype outSize = out.size();
    qsizetype written = 0;
    auto output = [&](int code) {
        const int n = length[size_t(code)];
        // Strings are stored backwards; copy only what still fits.
        for (int i = n - 1; i >= 0; --i) {
            if (written + i < outSize)
                dst[written + i] = suffix[size_t(code)];
            code = prefix[size_t(code)];
        }
        written += n;
    };

    int width = 9, next = 258, old = -1;
    quint32 bits = 0;
    int count = 0;
    qsizetype pos = 0;
    while (written < outSize) {
        while (count < width && pos < data.size()) {
            bits = (bits << 8) | quint8(data[pos++]);
            count += 8;
        }
        if (count < width)
            break;
        const int code = int((bits >> (count - width)) & ((1u << width) - 1));
        count -= width;
        if (code == end)
            break;
        if (code == clear) {
            width = 9;
            next = 258;
            old = -1;
            continue;
        }
        if (old < 0) {
            if (code > 255) {
                error = QStringLiteral("damaged LZW data: code %1 after a clear code").arg(code);
                return false;
            }
            output(code);
            old = code;
            continue;
        }
        if (code > next || (code == next && next >= kMaxCodes)) {
            error = QStringLiteral("damaged LZW data: code %1 is not yet defined").arg(code);
            return false;
        }
        if (next < kMaxCodes) {
            const int firstByte = code < next ? first[size_t(code)] : first[size_t(old)];
            prefix[size_t(next)] = quint16(old);
            suffix[size_t(next)] = quint8(firstByte);
            first[size_t(next)] = first[size_t(old)];
            length[size_t(next)] = quint16(length[size_t(old)] + 1);
            ++next;
            if (next >= (1 << width) - 1 && width < kMaxBits)
                ++width;
        }
        output(code);
        old = code;
    }
    if (written < outSize) {
        error = QStringLiteral("the LZW data ends early");
        return false;
    }
    return true;
}
