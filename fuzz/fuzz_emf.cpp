/*
 * Fuzz target that hands each input to decodeEmf through playMetafile.
 */
#include "MetafileFuzz.h"
#include "image/EmfPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return playMetafile(decodeEmf, data, size);
}
