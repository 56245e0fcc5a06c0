#include "BlowfishChain.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {
void initializeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return;
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

gcry_cipher_hd_t openCipher(int mode, const void* key, size_t keyLength)
{
    initializeLibrary();
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_BLOWFISH, mode, 0) != 0)
        return nullptr;
    // The library flags about one key in 30,000 as weak (an S-box with a repeated entry), but
    // Blowfish is defined for every key, and refusing one would leave its pass phrase unusable.
    gcry_cipher_ctl(handle, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
    const gcry_error_t keyed = gcry_cipher_setkey(handle, key, keyLength);
    if (keyed != 0 && gcry_err_code(keyed) != GPG_ERR_WEAK_KEY) {
        gcry_cipher_close(handle);
        return nullptr;
    }
    return handle;
}
} // namespace

BlowfishChain::BlowfishChain(const QByteArray& passPhrase)
{
    const QByteArray digest = sha1(passPhrase);
    m_key.fill(0xFF);
    std::memcpy(m_key.data(), digest.constData(), size_t(digest.size()));
    m_ecb = openCipher(GCRY_CIPHER_MODE_ECB, m_key.data(), m_key.size());
    m_cbc = openCipher(GCRY_CIPHER_MODE_CBC, m_key.data(), m_key.size());
    if (!isValid())
        return;
    m_iv.fill(0xFF);
    gcry_cipher_encrypt(m_ecb, m_iv.data(), m_iv.size(), nullptr, 0);
    reset();
}

BlowfishChain::~BlowfishChain()
{
    // Closing a handle wipes its key schedule; the copies here are wiped by hand.
    if (m_ecb)
        gcry_cipher_close(m_ecb);
    if (m_cbc)
        gcry_cipher_close(m_cbc);
    explicit_bzero(m_key.data(), m_key.size());
    explicit_bzero(m_iv.data(), m_iv.size());
    explicit_bzero(m_chain.data(), m_chain.size());
}

QByteArray BlowfishChain::checkBlock()
{
    reset();
    QByteArray block(reinterpret_cast<const char*>(m_key.data()), keySize);
    encrypt(block.data(), size_t(block.size()));
    reset();
    return block;
}

void BlowfishChain::reset()
{
    m_chain = m_iv;
    gcry_cipher_setiv(m_cbc, m_iv.data(), m_iv.size());
}

// Whole blocks go through the library's chaining mode, which is exactly the rule above and
// takes less processor time than one call per block; the chaining value is kept here as
// well for the partial-block rule.
void BlowfishChain::encrypt(char* data, size_t size)
{
    const size_t whole = size - size % blockSize;
    if (whole > 0) {
        gcry_cipher_encrypt(m_cbc, data, whole, nullptr, 0);
        std::memcpy(m_chain.data(), data + whole - blockSize, blockSize);
    }
    partialBlock(data + whole, size - whole);
}

void BlowfishChain::decrypt(char* data, size_t size)
{
    const size_t whole = size - size % blockSize;
    if (whole > 0) {
        std::memcpy(m_chain.data(), data + whole - blockSize, blockSize);
        gcry_cipher_decrypt(m_cbc, data, whole, nullptr, 0);
    }
    partialBlock(data + whole, size - whole);
}

void BlowfishChain::partialBlock(char* data, size_t size)
{
    if (size == 0)
        return;
    std::array<uint8_t, blockSize> pad = m_chain;
    gcry_cipher_encrypt(m_ecb, pad.data(), pad.size(), nullptr, 0);
    for (size_t i = 0; i < size; ++i)
        data[i] = char(uint8_t(data[i]) ^ pad[i]);
}

QByteArray BlowfishChain::sha1(const QByteArray& data)
{
    initializeLibrary();
    QByteArray digest(int(gcry_md_get_algo_dlen(GCRY_MD_SHA1)), '\0');
    gcry_md_hash_buffer(GCRY_MD_SHA1, digest.data(), data.constData(), size_t(data.size()));
    return digest;
}

QByteArray blowfishEncryptBlock(const QByteArray& key, const QByteArray& block)
{
    if (block.size() != BlowfishChain::blockSize)
        return {};
    gcry_cipher_hd_t handle = openCipher(GCRY_CIPHER_MODE_ECB, key.constData(), size_t(key.size()));
    if (!handle)
        return {};
    QByteArray result = block;
    gcry_cipher_encrypt(handle, result.data(), size_t(result.size()), nullptr, 0);
    gcry_cipher_close(handle);
    return result;
}
