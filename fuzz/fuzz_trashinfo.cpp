// ".trashinfo" files: any program may write them into a trash folder.

#include "platform/TrashFolder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    TrashInfo info;
    if (ParseTrashInfo(text, "/mnt/top", info)) {
        // An accepted path is absolute and can name a file.
        if (!info.originalPath.startsWith('/') || info.originalPath.contains('\0'))
            std::abort();
    }
    return 0;
}
