/*
 * Converts lists of local file paths to and from the clipboard formats for copied files: a shell
 * ID-list array, a URI list, plain text, the "copy"/"cut" list and a separate cut marker.
 * setItemsData and setClipboardMarkers fill a QMimeData for writing. readFiles reads one back: it
 * prefers the copied-files list, then the ID-list array, then the URI list, and it takes "cut"
 * from either the verb or the marker. Every incoming URI goes through localPathOf, so only
 * absolute local paths come out.
 */
#include "ClipboardFormats.h"

#include "IdListArrayBlock.h"
#include "ShellFolder.h"

#include <QMimeData>

namespace {
// The path of one file URI, empty when it names no local absolute path.
QByteArray localPathOf(const QByteArray& uri)
{
    QByteArray rest;
    if (uri.startsWith("file://")) {
        rest = uri.mid(7);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return {};
        const QByteArray host = rest.left(slash).toLower();
        if (!host.isEmpty() && host != "localhost")
            return {};
        rest = rest.mid(slash);
    } else if (uri.startsWith("file:/")) {
        rest = uri.mid(5);
    } else {
        return {};
    }
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    if (!path.startsWith('/') || path.contains('\0'))
        return {};
    return path;
}

QList<QByteArray> pathsOfIdListArray(const QByteArray& block)
{
    IdListArray array;
    QList<QByteArray> paths;
    if (!ParseIdListArray(block, array))
        return paths;
    for (const IdListPtr& item : array.items) {
        // Each item is relative to the array's parent, so the two are joined before a path is
        // taken. Items with no native path are dropped.
        const IdListPtr absolute(ConcatIdLists(SHGetMalloc(), array.parent.get(), item.get()));
        const QByteArray path = NativePathFromIdList(absolute.get());
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}
} // namespace

bool ClipboardFormats::offersShellItems(const QMimeData* data)
{
    if (!data)
        return false;
    if (data->hasFormat(shellIdListArray) || data->hasFormat(gnomeCopiedFiles))
        return true;
    // A URI list counts only if it holds at least one local path.
    return data->hasFormat(uriList) && !parseUriList(data->data(uriList)).isEmpty();
}

QByteArray ClipboardFormats::fileUri(const QByteArray& path)
{
    return "file://" + path.toPercentEncoding("/");
}

QByteArray ClipboardFormats::uriListBytes(const QList<QByteArray>& paths)
{
    QByteArray text;
    for (const QByteArray& path : paths)
        text += fileUri(path) + "\r\n";
    return text;
}

QByteArray ClipboardFormats::plainTextBytes(const QList<QByteArray>& paths)
{
    QByteArray text;
    for (const QByteArray& path : paths)
        text += path + "\r\n";
    return text;
}

QByteArray ClipboardFormats::gnomeCopiedFilesBytes(const QList<QByteArray>& paths, bool cut)
{
    // A newline after the last URI has crashed other file managers.
    QByteArray text = cut ? "cut" : "copy";
    for (const QByteArray& path : paths)
        text += '\n' + fileUri(path);
    return text;
}

QList<QByteArray> ClipboardFormats::parseUriList(const QByteArray& text)
{
    QList<QByteArray> paths;
    for (const QByteArray& rawLine : text.split('\n')) {
        // Trimming also removes the '\r' of CRLF lines; lines starting with '#' are comments.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray path = localPathOf(line);
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

bool ClipboardFormats::parseGnomeCopiedFiles(const QByteArray& text, bool& cut,
                                             QList<QByteArray>& paths)
{
    const qsizetype end = text.indexOf('\n');
    // The verb is the first line, or the whole text if it has no newline.
    const QByteArray verb = text.left(end < 0 ? text.size() : end).trimmed();
    if (verb != "copy" && verb != "cut")
        return false;
    cut = verb == "cut";
    paths = end < 0 ? QList<QByteArray>() : parseUriList(text.mid(end + 1));
    return true;
}

void ClipboardFormats::setItemsData(QMimeData& data, const QByteArray& idListArray,
                                    const QList<QByteArray>& paths)
{
    if (!idListArray.isEmpty())
        data.setData(shellIdListArray, idListArray);
    data.setData(uriList, uriListBytes(paths));
    data.setData(plainText, plainTextBytes(paths));
}

void ClipboardFormats::setClipboardMarkers(QMimeData& data, const QList<QByteArray>& paths,
                                           bool cut)
{
    data.setData(gnomeCopiedFiles, gnomeCopiedFilesBytes(paths, cut));
    if (cut)
        data.setData(kdeCutSelection, "1");
}

bool ClipboardFormats::readFiles(const QMimeData* data, Files& out)
{
    out = Files();
    if (!data)
        return false;
    bool cut = false;
    QList<QByteArray> paths;
    // The copied-files list wins only when it yields paths; otherwise the ID-list array is tried.
    if (data->hasFormat(gnomeCopiedFiles) &&
        parseGnomeCopiedFiles(data->data(gnomeCopiedFiles), cut, paths) && !paths.isEmpty())
        out.cut = cut;
    else if (data->hasFormat(shellIdListArray))
        paths = pathsOfIdListArray(data->data(shellIdListArray));
    // The URI list is the last resort for paths.
    if (paths.isEmpty() && data->hasFormat(uriList))
        paths = parseUriList(data->data(uriList));
    out.paths = paths;
    // A cut marker of "1" marks a cut even when the verb said copy.
    out.cut = out.cut || data->data(kdeCutSelection).trimmed() == "1";
    return !paths.isEmpty();
}
