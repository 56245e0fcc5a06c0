#pragma once

#include "platform/FileTypes.h"
#include "platform/IdList.h"

#include <QString>

#include <functional>

class QKeyEvent;

// Routines the shell controls share: new folders, the texts of the default file columns and
// the default key table. FormatSizeKB comes from platform/FileTypes.h.

// Where the controls' warnings go (a warning box with an OK button by default); tests and
// the application may redirect them.
void SetShellWarningHandler(std::function<void(const QString& text)> handler);
void ShowShellWarning(const QString& text);

// Creates "New Folder", "New Folder (2)", ... up to 50, then "fldr", "fldr2", ... in a
// folder (empty: the current directory). Returns the new name; false after a warning.
bool CreateNewFolder(const QString& parentPath, QString& newName);

// A FILETIME (100 ns steps since 1601, UTC) as local days since 1899-12-30 with the time
// as fraction.
double FileTimeToLocalDateTime(quint64 fileTime);

// The size text (files only) and modified text of an absolute list; both empty for drive
// roots and items without a path.
void GetSizeAndDate(PCItemIDList absIdList, QString& sizeText, QString& modifiedText);

// "System Folder" for items outside the file system, else the content type's description.
QString GetTypeName(PCItemIDList absIdList, std::uint32_t attributes);

void GetItemDetails(PCItemIDList absIdList, std::uint32_t attributes, QString& sizeText,
                    QString& modifiedText, QString& typeText);

// The overlay image of an item with these attributes: 1 shared, else 2 symbolic link, else
// 0 (none).
int OverlayOfAttributes(std::uint32_t attributes);

// The default key table of tree and list.
enum TPTShellControlDefKey { dkSelectAll, dkDelete, dkCopy, dkCut, dkPaste, dkRefresh, dkRename };

struct TPTShellControlDefKeyRec
{
    QString text;
    quint16 shortcut = 0;
};

// The seven entries; their shortcuts are parsed from the texts on first call.
const TPTShellControlDefKeyRec* DefaultKeys();

// Shortcut values: virtual-key code in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
constexpr quint16 scShift = 0x2000;
constexpr quint16 scCtrl = 0x4000;
constexpr quint16 scAlt = 0x8000;

// Reads "Shift+", "Ctrl+" (or "^"), "Alt+" in any order and case, then a key name ("Del",
// "F5", "A", "BkSp", "Enter", ...); 0 when the text names no key.
quint16 TextToShortCut(const QString& text);

// The shortcut value of a key press (0 for keys without a virtual-key code).
quint16 ShortCutFromKeyEvent(const QKeyEvent& event);
