/*
 * Three 32-bit keys start from fixed values and are stirred by each password byte, then by each
 * plaintext byte as data passes through. streamByte derives the next key byte from keys_[2] alone,
 * and both directions XOR with it.
 */
#include "ZipCrypto.h"

#include <zlib.h>

namespace {
uint32_t crcByte(uint32_t crc, unsigned char byte)
{
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}
} // namespace

ZipCrypto::ZipCrypto(const std::string& password) : keys_{0x12345678, 0x23456789, 0x34567890}
{
    for (unsigned char c : password)
        updateKeys(c);
}

void ZipCrypto::updateKeys(unsigned char plain)
{
    keys_[0] = crcByte(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813 + 1;
    keys_[2] = crcByte(keys_[2], uint8_t(keys_[1] >> 24));
}

unsigned char ZipCrypto::streamByte() const
{
    const uint32_t temp = (keys_[2] | 2) & 0xFFFF;
    return uint8_t((temp * (temp ^ 1)) >> 8);
}

void ZipCrypto::decrypt(unsigned char* data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        data[i] ^= streamByte();
        updateKeys(data[i]);
    }
}

void ZipCrypto::encrypt(unsigned char* data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const unsigned char key = streamByte();
        // The key byte is taken before the update, and the update sees the plaintext, so the keys
        // move exactly as they do in decrypt.
        updateKeys(data[i]);
        data[i] ^= key;
    }
}
