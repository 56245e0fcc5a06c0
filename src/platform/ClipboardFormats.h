#pragma once

#include <QString>

class QMimeData;

// The formats in which items travel through the clipboard and drag and drop.
namespace ClipboardFormats {
// Our array of item identifier lists.
inline const QString shellIdListArray = QStringLiteral("application/x-tarnwick-shell-idlist-array");
// The file list every desktop program understands.
inline const QString uriList = QStringLiteral("text/uri-list");
// GNOME-style "copy"/"cut" marker followed by the URIs.
inline const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
// KDE's cut marker.
inline const QString kdeCutSelection = QStringLiteral("application/x-kde-cutselection");

// True when the data offers items that Paste can use: our ID-list array, a URI list that
// names at least one local file, or GNOME's copied-files format. Plain text does not count.
bool offersShellItems(const QMimeData* data);
} // namespace ClipboardFormats
