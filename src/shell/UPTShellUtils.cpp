/*
 * Thin helpers over the platform shell namespace. They parse paths into ID lists, bind folders,
 * and fetch paths, names and icons. They also compare lists, read symbolic links, fetch UI objects
 * and fill positional format strings. Most wrap one platform call and turn its failure into
 * nullptr, an empty string, 0, CompareFailed or the returned HRESULT.
 */
#include "UPTShellUtils.h"

#include "ShellErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>

bool IsWinNT()
{
    // Always true on this platform.
    return true;
}

HRESULT GetShellFolder(PCItemIDList absIdList, std::shared_ptr<ShellFolder>& out)
{
    return SHBindToFolder(absIdList, out);
}

PItemIDList PathToIdList(const QString& path, HRESULT* result)
{
    PItemIDList list = nullptr;
    // Parsing goes through the desktop folder, so the result is an absolute list.
    const HRESULT hr = SHGetDesktopFolder()->ParseDisplayName(path, list);
    if (result)
        *result = hr;
    // The list is given back only when the parse succeeded. The HRESULT is stored even on failure.
    return SUCCEEDED(hr) ? list : nullptr;
}

QString IdListToPath(PCItemIDList absIdList)
{
    return SHGetPathFromIDList(absIdList);
}

PItemIDList GetSpecialFolderIdList(int csidl, HRESULT* result)
{
    PItemIDList list = nullptr;
    const HRESULT hr = SHGetSpecialFolderLocation(csidl & 0x7F, list);
    if (result)
        *result = hr;
    return SUCCEEDED(hr) ? list : nullptr;
}

QString GetSpecialFolderPath(int csidl)
{
    IdListPtr list(GetSpecialFolderIdList(csidl));
    // An unknown folder gives an empty path.
    return list ? IdListToPath(list.get()) : QString();
}

int GetIconIndex(PCItemIDList absIdList, std::uint32_t flags)
{
    SHFileInfo info;
    // The system icon index and the ID-list input flags are always added. A failure returns 0,
    // which cannot be told apart from a real index 0.
    if (!SHGetFileInfo(absIdList, flags | SHGFI::SYSICONINDEX | SHGFI::PIDL, info))
        return 0;
    return info.iconIndex;
}

QString GetDisplayName(ShellFolder* folder, PCItemIDList relIdList, TPTDisplayNameKind kind)
{
    // Indexed by TPTDisplayNameKind, whose values 0 to 2 follow this order.
    static const std::uint32_t flags[] = {SHGDN::NORMAL, SHGDN::INFOLDER, SHGDN::FORPARSING};
    std::shared_ptr<ShellFolder> desktop;
    // Without a folder the desktop is used, and the local shared pointer keeps it alive for the
    // call.
    if (!folder) {
        desktop = SHGetDesktopFolder();
        folder = desktop.get();
    }
    QString name;
    return SUCCEEDED(folder->GetDisplayNameOf(relIdList, flags[kind], name)) ? name : QString();
}

ShellImageList& GetSystemImageList(int)
{
    return ShellImageList::instance();
}

int CompareIdLists(PCItemIDList first, PCItemIDList second)
{
    // Null or empty lists are settled here, without asking the desktop. The result is 0 only when
    // both sides are null, or both are empty.
    if (!first || !second)
        return first == second ? 0 : -1;
    const bool firstEmpty = IdSize(first) == 0;
    const bool secondEmpty = IdSize(second) == 0;
    if (firstEmpty || secondEmpty)
        return firstEmpty && secondEmpty ? 0 : -1;
    const HRESULT hr = SHGetDesktopFolder()->CompareIDs(0, first, second);
    // A successful comparison is turned into a number by ShortFromResult. A failure gives
    // CompareFailed.
    return SUCCEEDED(hr) ? ShortFromResult(hr) : CompareFailed;
}

QString AddTrailingChar(const QString& text, QChar character)
{
    // For example, ("a", '/') gives "a/", while "a/" and "" come back unchanged.
    if (text.isEmpty() || text.endsWith(character))
        return text;
    return text + character;
}

HRESULT GetLinkData(const QString& fileName, TLinkData& data, bool wantIdList)
{
    // The output is reset first, so every failure leaves it at its defaults.
    data = TLinkData();
    const QFileInfo link(fileName);
    // A file that is not a link fails with EINVAL, and a link whose target is missing fails with
    // ENOENT.
    if (!link.isSymLink())
        return HResultFromErrno(EINVAL);
    const QString target = link.symLinkTarget();
    const QFileInfo resolved(target);
    if (!resolved.exists())
        return HResultFromErrno(ENOENT);
    data.Path = target;
    data.FindData.exists = true;
    data.FindData.isDirectory = resolved.isDir();
    // A directory target always reports size 0.
    data.FindData.size = resolved.isDir() ? 0 : quint64(resolved.size());
    data.FindData.modified = resolved.lastModified();
    data.ShowCmd = 1; // shown normally
    data.ValidFields = 63;
    if (wantIdList)
        data.IdList = PathToIdList(target);
    return S_OK;
}

HRESULT GetUIObjectOfIdList(PCItemIDList absIdList, UiObjectKind kind,
                            std::shared_ptr<UiObject>& out)
{
    out.reset();
    IdListPtr replaced;
    // A null or empty list is replaced by the parsed path of special folder 0. If that path cannot
    // be parsed, the parse's HRESULT is returned.
    if (!absIdList || IdSize(absIdList) == 0) {
        HRESULT hr = S_OK;
        replaced.reset(PathToIdList(GetSpecialFolderPath(0), &hr));
        if (!replaced)
            return hr;
        absIdList = replaced.get();
    }
    const int count = IdListCount(absIdList);
    // The parent is every id but the last. For example, a list of 3 ids binds the folder of its
    // first 2 and asks it for the UI object of the third.
    IdListPtr parentList(CopyIdListPrefix(nullptr, absIdList, count - 1));
    std::shared_ptr<ShellFolder> parent;
    const HRESULT hr = GetShellFolder(parentList.get(), parent);
    if (FAILED(hr))
        return hr;
    return parent->GetUIObjectOf({LastId(absIdList)}, kind, out);
}

QWidget* GetOwnerFormHandle(QWidget* control)
{
    return control ? control->window() : nullptr;
}

QString FormatStrPos(const QString& format, const QStringList& strings)
{
    if (format.isEmpty())
        return {};
    // More than 50 strings throw instead of returning.
    if (strings.size() > 50)
        throw EShellError(QStringLiteral("FormatStrPos: Too many substitution strings"));
    QString out;
    out.reserve(format.size() + 64);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A '%' that ends the format is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar next = format[++i];
        // "%0" stops the output and returns the text built so far.
        if (next == QLatin1Char('0'))
            break;
        if (next.isDigit()) {
            int number = next.digitValue();
            // At most two digits are read. "%12" names string 12, while "%123" is string 12
            // followed by "3".
            if (i + 1 < format.size() && format[i + 1].isDigit())
                number = number * 10 + format[++i].digitValue();
            // Since "%0" was handled above, number is at least 1 here. A number past the list
            // makes the whole result empty.
            if (number > strings.size())
                return {};
            // A "!printf-style!" suffix only says how to print a string we print as it is.
            if (i + 1 < format.size() && format[i + 1] == QLatin1Char('!')) {
                // The suffix is skipped through its closing '!'. "%1!s!" consumes all five
                // characters. A suffix with no closing '!' makes the result empty.
                const qsizetype end = format.indexOf(QLatin1Char('!'), i + 2);
                if (end < 0)
                    return {};
                i = end;
            }
            // The numbers start at 1, so "%1" is strings[0].
            out += strings[number - 1];
        } else if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else {
            out += next; // "%%", "%.", "%!" and "% " stand for the character itself
        }
    }
    return out;
}
