#pragma once

#include <QByteArray>
#include <QList>

class QWidget;

// The file verbs of the items' context menus, over the file-operation engine and the
// clipboard. All take absolute native paths; parent owns the progress, conflict and error
// dialogs.
namespace platform {
// "copy" and "cut": the items go on the clipboard, readable by other file managers.
void CopyToClipboard(const QList<QByteArray>& paths, bool cut);
// Whether the clipboard holds files that Paste can use.
bool ClipboardHasFiles();
// "paste": the clipboard's files are copied into the folder, or moved when they were cut
// (the clipboard is cleared once everything moved).
void PasteFromClipboard(const QByteArray& folder, QWidget* parent);
// "delete": to the trash; permanently (Shift+Delete) only after the user agreed.
void TrashItems(const QList<QByteArray>& paths, bool permanently, QWidget* parent);
// "link": a symbolic link "Link to <name>" next to each item.
void LinkItems(const QList<QByteArray>& paths, QWidget* parent);
// Copies of the items go into a folder (a Send To folder receiving them).
void CopyItems(const QList<QByteArray>& paths, const QByteArray& folder, QWidget* parent);
// Makes these the file verbs of the context menus.
void InstallFileVerbs();
} // namespace platform
