// The extractor's data path: local headers, decryption, inflate, CRC and declared sizes.

#include "zip/zipcore/ArchiveReader.h"
#include "zip/zipcore/EntryDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemorySource source(data, size);
    ArchiveDirectory directory;
    std::string error;
    // A directory that cannot be read leaves no entries to decode, so the input ends here.
    if (!readArchiveDirectory(source, directory, error))
        return 0;
    for (const ArchiveEntry& entry : directory.entries) {
        uint64_t produced = 0;
        std::string detail;
        // The fixed pass phrase lets encrypted entries reach the decrypting path; the sink only
        // adds each chunk's length to produced and returns true.
        decodeEntry(
            source, entry, directory.centralOffset, "password",
            [&](const unsigned char*, size_t length) {
                produced += length;
                return true;
            },
            detail);
        // The decode's own result is ignored: even a failed decode must not have emitted more
        // bytes than the entry declared.
        if (produced > entry.uncompressedSize)
            __builtin_trap(); // never more than declared
    }
    return 0;
}
