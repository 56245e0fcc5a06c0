#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Blowfish's key schedule and block encryption, for cipher block chaining in the encrypting
// direction. libgcrypt chains block by block through indirect calls there (each block
// depends on the one before, so its bulk routines do not apply), which costs about a fifth
// of the speed of a plain loop; everything else stays with libgcrypt.
class BlowfishSchedule
{
public:
    static constexpr int rounds = 16;
    static constexpr std::size_t piWords = rounds + 2 + 4 * 256;

    // A key of 1 to 56 bytes, as published.
    BlowfishSchedule(const std::uint8_t* key, std::size_t length);
    ~BlowfishSchedule();
    BlowfishSchedule(const BlowfishSchedule&) = delete;
    BlowfishSchedule& operator=(const BlowfishSchedule&) = delete;

    // One block as two big-endian halves.
    void encrypt(std::uint32_t& left, std::uint32_t& right) const;
    // Whole 8-byte blocks in place: out = E(in XOR chain), chain = out.
    void encryptChained(std::uint8_t* data, std::size_t blocks,
                        std::array<std::uint8_t, 8>& chain) const;

private:
    static const std::array<std::uint32_t, piWords> piDigits;

    std::uint32_t f(std::uint32_t x) const
    {
        return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) +
               m_s[3][x & 0xFF];
    }

    std::array<std::uint32_t, rounds + 2> m_p{};
    std::array<std::array<std::uint32_t, 256>, 4> m_s{};
};
