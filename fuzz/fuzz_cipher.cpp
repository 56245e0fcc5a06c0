// Encrypted files come from outside. Whatever their bytes and however the reader cuts them
// into pieces (at block boundaries, as the engine does), decrypting must give the same
// result as in one go, and encrypting that result must give the bytes back.
#include "tools/BlowfishChain.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t phraseLength = std::min<size_t>(data[0] % 24, size - 2);
    const size_t cut = size_t(data[1]) * BlowfishChain::blockSize;
    const QByteArray phrase(reinterpret_cast<const char*>(data + 2), qsizetype(phraseLength));
    const QByteArray body(reinterpret_cast<const char*>(data + 2 + phraseLength),
                          qsizetype(size - 2 - phraseLength));

    BlowfishChain chain(phrase);
    if (!chain.isValid())
        std::abort();
    QByteArray whole = body;
    chain.decrypt(whole.data(), size_t(whole.size()));

    chain.reset();
    QByteArray pieces = body;
    size_t done = 0;
    while (done < size_t(pieces.size())) {
        const size_t piece =
            std::min(cut == 0 ? size_t(pieces.size()) : cut, size_t(pieces.size()) - done);
        chain.decrypt(pieces.data() + done, piece);
        done += piece;
    }
    if (pieces != whole)
        std::abort();

    chain.reset();
    QByteArray back = whole;
    chain.encrypt(back.data(), size_t(back.size()));
    if (back != body)
        std::abort();
    return 0;
}
