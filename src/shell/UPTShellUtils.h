#pragma once

#include "platform/IdList.h"
#include "platform/ShellFolder.h"
#include "platform/ShellImageList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <climits>
#include <memory>

class QWidget;

// Helpers over ID lists and the namespace shared by the tree, list and combo controls.
// IdListSize, CopyIdList, ConcatIdLists and the allocator come from platform/IdList.h.

// The answers of the version queries of this platform.
bool IsWinNT();
// The common-controls version as its high 32-bit word (major << 16 | minor): 5.82.
constexpr std::uint32_t ComCtlVersionMS = 0x00050052;

// The result of a comparison that could not be made.
constexpr int CompareFailed = INT_MAX;

// The folder of an absolute list; the desktop for nullptr or the empty list.
HRESULT GetShellFolder(PCItemIDList absIdList, std::shared_ptr<ShellFolder>& out);

// Parses a path (or "computer:///" and the like) into a new absolute list; nullptr and the
// failure on error.
PItemIDList PathToIdList(const QString& path, HRESULT* result = nullptr);

// The file-system path of an absolute list (nullptr is the desktop); empty when it has none.
QString IdListToPath(PCItemIDList absIdList);

// The absolute list of a special folder (CSIDL masked to its low 7 bits).
PItemIDList GetSpecialFolderIdList(int csidl, HRESULT* result = nullptr);
QString GetSpecialFolderPath(int csidl);

// The image-list index of an absolute list (SHGFI::SMALLICON, plus SHGFI::OPENICON for the
// open or selected image); 0 on any failure.
int GetIconIndex(PCItemIDList absIdList, std::uint32_t flags);

enum TPTDisplayNameKind { dnNormal = 0, dnInFolder = 1, dnForParsing = 2 };

// The name of a relative list in a folder (nullptr: the desktop); empty on failure.
QString GetDisplayName(ShellFolder* folder, PCItemIDList relIdList, TPTDisplayNameKind kind);

// The one image list of the process (the same for both sizes: icons scale).
ShellImageList& GetSystemImageList(int size);

// 0 when two absolute lists name the same item; CompareFailed when that cannot be told.
// nullptr sorts before everything, the empty list (the desktop) before every other list.
int CompareIdLists(PCItemIDList first, PCItemIDList second);

// Appends a character unless the text is empty or already ends with it.
QString AddTrailingChar(const QString& text, QChar character);

// What a shortcut (a symbolic link here) says.
struct TLinkFindData
{
    bool exists = false;
    bool isDirectory = false;
    quint64 size = 0;
    QDateTime modified;
};

struct TLinkData
{
    QString Path; // the target, made absolute
    quint8 ValidFields = 0;
    QString Description;
    QString Arguments;
    QString IconLocation;
    qint32 IconIndex = 0;
    QString WorkingDirectory;
    qint32 ShowCmd = 0;
    quint16 HotKey = 0;
    PItemIDList IdList = nullptr; // owned by the caller
    TLinkFindData FindData;
};

// Reads a symbolic link: fails when the file is no link or its target is missing.
HRESULT GetLinkData(const QString& fileName, TLinkData& data, bool wantIdList);

// The user-interface object of an absolute list, asked from its parent folder; the desktop
// itself stands for its file-system directory.
HRESULT GetUIObjectOfIdList(PCItemIDList absIdList, UiObjectKind kind,
                            std::shared_ptr<UiObject>& out);

// The top-level window of a control (nullptr when the control is not in one).
QWidget* GetOwnerFormHandle(QWidget* control);

// "%1" is the first string, "%2" the second...; "%%" a percent sign, "%n" a line break,
// "%0" ends the text, "%1!s!" style suffixes are skipped. At most 50 strings (more raise
// EShellError "FormatStrPos: Too many substitution strings"); a reference to a string that
// was not passed fails, which gives the empty string.
QString FormatStrPos(const QString& format, const QStringList& strings);
