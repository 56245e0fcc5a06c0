// The central-directory readers: the libraries' reader on the bytes in memory, and the
// component's listing on the same bytes written to a file.

#include "zip/ZipComponent.h"
#include "zip/zipcore/ArchiveReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemorySource source(data, size);
    ArchiveDirectory directory;
    std::string error;
    readArchiveDirectory(source, directory, error);

    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.zip"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    TZipComponent zip;
    zip.Unattended = true;
    zip.setZipFilename(path);
    for (const ZipDirEntry& entry : zip.Entries())
        (void)entry.FileName.size();
    return 0;
}
