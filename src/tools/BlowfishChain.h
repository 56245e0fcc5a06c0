#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <gcrypt.h>

// The cipher of encrypted files: Blowfish keyed from a pass phrase, with cipher block
// chaining from an initial vector and a rule for a final partial block.
//
// Key K = SHA-1 of the pass phrase followed by twelve bytes 0xFF (32 bytes, all used as the
// Blowfish key). The initial vector is the encryption of eight bytes 0xFF. Whole blocks are
// chained: out = E(in XOR C), C = out (decrypting: out = D(in) XOR C, C = in). A partial
// block of 1 to 7 bytes at the end of a piece is XORed with E(C) in both directions and
// leaves C alone. C carries over from one piece to the next until reset().
class BlowfishChain
{
public:
    static constexpr int blockSize = 8;
    static constexpr int keySize = 32;
    static constexpr int checkBlockSize = 32;

    // The pass phrase's bytes as typed (UTF-8).
    explicit BlowfishChain(const QByteArray& passPhrase);
    ~BlowfishChain();
    BlowfishChain(const BlowfishChain&) = delete;
    BlowfishChain& operator=(const BlowfishChain&) = delete;

    // False when the cipher library refused the key; nothing else works then.
    bool isValid() const { return m_ecb && m_cbc; }

    // The key check block at the head of every encrypted file: K chained from the initial
    // vector. Leaves the chain reset.
    QByteArray checkBlock();
    // Starts the chaining again from the initial vector.
    void reset();
    // Encrypt or decrypt bytes in place, carrying the chaining value over.
    void encrypt(char* data, size_t size);
    void decrypt(char* data, size_t size);

    static QByteArray sha1(const QByteArray& data);

private:
    void partialBlock(char* data, size_t size);

    gcry_cipher_hd_t m_ecb = nullptr;
    gcry_cipher_hd_t m_cbc = nullptr; // whole blocks
    std::array<uint8_t, keySize> m_key{};
    std::array<uint8_t, blockSize> m_iv{};
    std::array<uint8_t, blockSize> m_chain{};
};

// One Blowfish block encrypted under a key of 1 to 56 bytes, as published; empty when the
// key is refused.
QByteArray blowfishEncryptBlock(const QByteArray& key, const QByteArray& block);
