// Joining a spanned set: the input is cut into two volume files; its first four bytes say where.

#include "zip/ZipComponent.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {
// A file that cannot be opened is left unwritten, and the run goes on without it.
void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static QTemporaryDir folder;
    // The first four bytes form a little-endian count: bytes 10 00 00 00 give 16.
    const uint32_t wanted = uint32_t(data[0]) | (uint32_t(data[1]) << 8) |
                            (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
    // The cut never passes the data after the header. With size 10 and a wanted count of 256, cut
    // is min(256, 6) = 6, so set001.zip gets all six bytes and set002.zip is empty.
    const size_t cut = std::min<size_t>(wanted, size - 4);
    const QString first = folder.filePath(QStringLiteral("set001.zip"));
    const QString last = folder.filePath(QStringLiteral("set002.zip"));
    writeFile(first, data + 4, cut);
    writeFile(last, data + 4 + cut, size - 4 - cut);
    TZipComponent zip;
    zip.Unattended = true;
    QString joined;
    // ReadSpan starts from the last volume; the joined name and the result are not checked.
    zip.ReadSpan(last, folder.filePath(QStringLiteral("joined.zip")), joined);
    return 0;
}
