#include "Lzw.h"

#include <array>
#include <vector>

namespace {

constexpr int kMaxBits = 12;
constexpr int kMaxCodes = 1 << kMaxBits;

// Packs codes into a buffer sized for the worst case by its owner.
class BitWriter
{
public:
    BitWriter(uchar* out, bool msbFirst) : m_out(out), m_msbFirst(msbFirst) {}
    void put(int code, int width)
    {
        if (m_msbFirst)
            m_bits = (m_bits << width) | quint64(code);
        else
            m_bits |= quint64(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            if (m_msbFirst) {
                *m_out++ = uchar(m_bits >> (m_count - 8));
            } else {
                *m_out++ = uchar(m_bits);
                m_bits >>= 8;
            }
            m_count -= 8;
        }
    }
    // Writes the last partial byte; returns the end of the written bytes.
    uchar* finish()
    {
        if (m_count > 0)
            *m_out++ = uchar(m_msbFirst ? m_bits << (8 - m_count) : m_bits);
        return m_out;
    }

private:
    uchar* m_out;
    bool m_msbFirst;
    quint64 m_bits = 0;
    int m_count = 0;
};

} // namespace

// Open-addressing map from (prefix code, next byte) to code. Slots carry the generation
// that filled them, so clearing the table is one increment instead of a wipe.
class LzwEncoder::Dictionary
{
public:
    void clear()
    {
        if (++m_generation == 0) {
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
            m_generation = 1;
        }
    }
    int find(qint32 key, size_t& index) const
    {
        index = (quint32(key) * 2654435761u) >> (32 - kBits);
        for (;;) {
            const Slot& slot = m_slots[index];
            if (slot.generation != m_generation)
                return -1;
            if (slot.key == key)
                return slot.code;
            index = (index + 1) & (kSize - 1);
        }
    }
    void insert(size_t index, qint32 key, int code) { m_slots[index] = {m_generation, key, code}; }

private:
    // One slot holds everything a probe reads, so a lookup touches one cache line.
    struct Slot
    {
        quint32 generation = 0;
        qint32 key = 0;
        qint32 code = 0;
    };
    static constexpr int kBits = 13; // twice the 4,096 codes: short probe chains
    static constexpr size_t kSize = size_t(1) << kBits;
    std::vector<Slot> m_slots = std::vector<Slot>(kSize);
    quint32 m_generation = 1;
};

LzwEncoder::LzwEncoder(int minCodeSize, LzwVariant variant)
    : m_minCodeSize(minCodeSize), m_variant(variant), m_dictionary(std::make_unique<Dictionary>())
{}

LzwEncoder::~LzwEncoder() = default;

QByteArray LzwEncoder::encode(QByteArrayView data)
{
    const int clear = 1 << m_minCodeSize;
    const int end = clear + 1;
    const int early = m_variant == LzwVariant::Tiff ? 1 : 0;
    // TIFF readers expect a clear code before the table would need 13-bit codes.
    const int limit = m_variant == LzwVariant::Tiff ? kMaxCodes - 2 : kMaxCodes;
    // Every byte can cost a code of up to 12 bits, plus clear codes and the end code.
    QByteArray out(data.size() * 2 + 16, Qt::Uninitialized);
    BitWriter bits(reinterpret_cast<uchar*>(out.data()), m_variant == LzwVariant::Tiff);
    Dictionary& dictionary = *m_dictionary;
    dictionary.clear();
    int width = m_minCodeSize + 1;
    int next = clear + 2;
    auto grow = [&] {
        ++next;
        if (next + early > (1 << width) && width < kMaxBits)
            ++width;
    };
    bits.put(clear, width);
    if (!data.isEmpty()) {
        int prefix = quint8(data[0]);
        for (qsizetype i = 1; i < data.size(); ++i) {
            const int c = quint8(data[i]);
            const qint32 key = (prefix << 8) | c;
            size_t slot;
            const int code = dictionary.find(key, slot);
            if (code >= 0) {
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
                width = m_minCodeSize + 1;
            }
            prefix = c;
        }
        bits.put(prefix, width);
        // The reader adds an entry after this code too, which may widen the end code.
        if (next < limit)
            grow();
    }
    bits.put(end, width);
    out.resize(bits.finish() - reinterpret_cast<const uchar*>(out.constData()));
    return out;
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
