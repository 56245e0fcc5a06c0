#pragma once

// The traditional PKWARE stream cipher ("zip 2.0 encryption"), kept for compatibility:
// it is weak, but every zip tool reads it.

#include <cstddef>
#include <cstdint>
#include <string>

class ZipCrypto
{
public:
    explicit ZipCrypto(const std::string& password);

    void decrypt(unsigned char* data, size_t length);
    void encrypt(unsigned char* data, size_t length);

private:
    void updateKeys(unsigned char plain);
    unsigned char streamByte() const;

    uint32_t keys_[3];
};

// Length of the encryption header in front of the data.
constexpr int ZipCryptoHeaderSize = 12;
