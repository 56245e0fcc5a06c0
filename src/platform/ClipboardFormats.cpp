#include "ClipboardFormats.h"

#include <QMimeData>
#include <QUrl>

bool ClipboardFormats::offersShellItems(const QMimeData* data)
{
    if (!data)
        return false;
    if (data->hasFormat(shellIdListArray) || data->hasFormat(gnomeCopiedFiles))
        return true;
    if (!data->hasFormat(uriList))
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}
