// The stored "Pidl" form of a shell locator, read from a saved form.

#include "shell/ShellLocator.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray stored(reinterpret_cast<const char*>(data), qsizetype(size));
    TPTShellLocator locator;
    if (!locator.ReadData(stored))
        return 0;
    const QByteArray written = locator.WriteData();
    if (locator.Kind() == TPTShellLocator::lkSpecialFolder) {
        // Any non-zero kind byte, and the five zero bytes, read as a special folder.
        if (written.size() != 2 || (stored[0] != 0 && written[1] != stored[1]))
            std::abort();
        return 0;
    }
    // An accepted list is copied and written back byte for byte, without touching the disk.
    TPTShellLocator copy;
    copy.Assign(&locator);
    if (written != stored || copy.WriteData() != stored)
        std::abort();
    return 0;
}
