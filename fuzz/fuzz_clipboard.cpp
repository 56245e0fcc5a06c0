// File lists as other programs put them on the clipboard or hand them over in a drop.

#include "platform/ClipboardFormats.h"

#include <QMimeData>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // Every path read back must be absolute, and must survive our own writing unchanged.
    const QList<QByteArray> paths = ClipboardFormats::parseUriList(text);
    for (const QByteArray& path : paths)
        if (!path.startsWith('/') || path.contains('\0'))
            std::abort();
    if (ClipboardFormats::parseUriList(ClipboardFormats::uriListBytes(paths)) != paths)
        std::abort();
    bool cut = false;
    QList<QByteArray> copied;
    if (ClipboardFormats::parseGnomeCopiedFiles(text, cut, copied)) {
        bool cutAgain = !cut;
        QList<QByteArray> again;
        if (!ClipboardFormats::parseGnomeCopiedFiles(
                ClipboardFormats::gnomeCopiedFilesBytes(copied, cut), cutAgain, again) ||
            again != copied || cutAgain != cut)
            std::abort();
    }
    for (const QString& format :
         {ClipboardFormats::uriList, ClipboardFormats::gnomeCopiedFiles,
          ClipboardFormats::shellIdListArray, ClipboardFormats::kdeCutSelection}) {
        QMimeData mime;
        mime.setData(format, text);
        ClipboardFormats::Files files;
        ClipboardFormats::readFiles(&mime, files);
        ClipboardFormats::offersShellItems(&mime);
    }
    return 0;
}
