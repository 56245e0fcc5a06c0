/*
 * Hands each fuzz input to playMetafile, with decodeWmf as the decoder it runs.
 */
#include "MetafileFuzz.h"
#include "image/WmfPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return playMetafile(decodeWmf, data, size);
}
