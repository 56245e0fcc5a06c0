#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QMimeData;

// The formats in which items travel through the clipboard and drag and drop, written so that
// other file managers read them and read from theirs. Outside data is untrusted: anything
// malformed is ignored, never trusted.
namespace ClipboardFormats {
// Our array of item identifier lists.
inline const QString shellIdListArray = QStringLiteral("application/x-tarnwick-shell-idlist-array");
// The file list every desktop program understands.
inline const QString uriList = QStringLiteral("text/uri-list");
// The items' full paths.
inline const QString plainText = QStringLiteral("text/plain");
// GNOME-style "copy"/"cut" marker followed by the URIs.
inline const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
// KDE's cut marker.
inline const QString kdeCutSelection = QStringLiteral("application/x-kde-cutselection");

// True when the data offers items that Paste can use: our ID-list array, a URI list that
// names at least one local file, or GNOME's copied-files format. Plain text does not count.
bool offersShellItems(const QMimeData* data);

// The URI of a local path, its bytes percent-encoded ("file:///a%20b").
QByteArray fileUri(const QByteArray& path);

// text/uri-list: each URI followed by CR LF.
QByteArray uriListBytes(const QList<QByteArray>& paths);
// text/plain: each path followed by CR LF.
QByteArray plainTextBytes(const QList<QByteArray>& paths);
// x-special/gnome-copied-files: "copy" or "cut", then the URIs, separated by LF with no
// newline after the last.
QByteArray gnomeCopiedFilesBytes(const QList<QByteArray>& paths, bool cut);

// The local paths of a URI list: lines end in LF or CR LF, "#" lines are comments, and
// URIs that are not local files (or decode to no absolute path) are left out.
QList<QByteArray> parseUriList(const QByteArray& text);

// Reads GNOME's format; false when the first line is neither "copy" nor "cut".
bool parseGnomeCopiedFiles(const QByteArray& text, bool& cut, QList<QByteArray>& paths);

// Fills data with the three formats of items, in this order: the ID-list array (when one is
// given), text/uri-list and text/plain.
void setItemsData(QMimeData& data, const QByteArray& idListArray, const QList<QByteArray>& paths);

// What the clipboard needs beyond that: GNOME's format and, for cut, KDE's marker.
void setClipboardMarkers(QMimeData& data, const QList<QByteArray>& paths, bool cut);

struct Files
{
    QList<QByteArray> paths;
    bool cut = false;
};

// The local files that data from us or another program carries, and whether they were cut.
// False when it carries none.
bool readFiles(const QMimeData* data, Files& out);
} // namespace ClipboardFormats
