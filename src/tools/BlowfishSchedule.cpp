#include "BlowfishSchedule.h"

#include <cstring>
#include <strings.h>

namespace {
std::uint32_t loadBigEndian(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

void storeBigEndian(std::uint32_t value, std::uint8_t* bytes)
{
    bytes[0] = std::uint8_t(value >> 24);
    bytes[1] = std::uint8_t(value >> 16);
    bytes[2] = std::uint8_t(value >> 8);
    bytes[3] = std::uint8_t(value);
}
} // namespace

BlowfishSchedule::BlowfishSchedule(const std::uint8_t* key, std::size_t length)
{
    std::memcpy(m_p.data(), piDigits.data(), sizeof m_p);
    std::memcpy(m_s.data(), piDigits.data() + m_p.size(), sizeof m_s);
    // The key, repeated as often as needed, is XORed into the P-array.
    std::size_t at = 0;
    for (std::uint32_t& word : m_p) {
        std::uint32_t keyWord = 0;
        for (int i = 0; i < 4; ++i) {
            keyWord = keyWord << 8 | key[at];
            at = (at + 1) % length;
        }
        word ^= keyWord;
    }
    // Then the P-array and the S-boxes are replaced by the encryption of a running block.
    std::uint32_t left = 0, right = 0;
    for (std::size_t i = 0; i < m_p.size(); i += 2) {
        encrypt(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto& box : m_s)
        for (std::size_t i = 0; i < box.size(); i += 2) {
            encrypt(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
}

BlowfishSchedule::~BlowfishSchedule()
{
    explicit_bzero(m_p.data(), sizeof m_p);
    explicit_bzero(m_s.data(), sizeof m_s);
}

void BlowfishSchedule::encrypt(std::uint32_t& left, std::uint32_t& right) const
{
    // Each round's P word is XORed in together with F's result, which keeps it off the chain
    // of dependent steps a block has to wait for.
    std::uint32_t l = left ^ m_p[0], r = right;
    for (int round = 1; round < rounds; round += 2) {
        r ^= f(l) ^ m_p[round];
        l ^= f(r) ^ m_p[round + 1];
    }
    left = r ^ m_p[rounds + 1];
    right = l;
}

void BlowfishSchedule::encryptChained(std::uint8_t* data, std::size_t blocks,
                                      std::array<std::uint8_t, 8>& chain) const
{
    std::uint32_t left = loadBigEndian(chain.data());
    std::uint32_t right = loadBigEndian(chain.data() + 4);
    for (std::size_t block = 0; block < blocks; ++block, data += 8) {
        left ^= loadBigEndian(data);
        right ^= loadBigEndian(data + 4);
        encrypt(left, right);
        storeBigEndian(left, data);
        storeBigEndian(right, data + 4);
    }
    storeBigEndian(left, chain.data());
    storeBigEndian(right, chain.data() + 4);
}
