#pragma once

#include <QStringList>

class QWidget;

// The file verbs of the items' context menus, over the file-operation engine and the
// clipboard. All take absolute paths; parent owns the progress, conflict and error dialogs.
namespace platform {
// "copy" and "cut": the items go on the clipboard, readable by other file managers.
void CopyToClipboard(const QStringList& paths, bool cut);
// Whether the clipboard holds files that Paste can use.
bool ClipboardHasFiles();
// "paste": the clipboard's files are copied into the folder, or moved when they were cut
// (the clipboard is cleared once everything moved).
void PasteFromClipboard(const QString& folder, QWidget* parent);
// "delete": to the trash; permanently (Shift+Delete) only after the user agreed.
void TrashItems(const QStringList& paths, bool permanently, QWidget* parent);
// "link": a symbolic link "Link to <name>" next to each item.
void LinkItems(const QStringList& paths, QWidget* parent);
// Copies of the items go into a folder (a Send To folder receiving them).
void CopyItems(const QStringList& paths, const QString& folder, QWidget* parent);
// Makes these the file verbs of the context menus.
void InstallFileVerbs();
} // namespace platform
