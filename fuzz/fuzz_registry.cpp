#include "platform/RegistryHive.h"

#include <cstdlib>

// Any text either fails to parse or parses to a hive whose own text reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<RegistryHive> hive = RegistryHive::parse(text);
    if (!hive) {
        return 0;
    }
    const QByteArray written = hive->toText();
    const std::optional<RegistryHive> back = RegistryHive::parse(written);
    if (!back || !(*back == *hive) || back->toText() != written) {
        std::abort();
    }
    return 0;
}
