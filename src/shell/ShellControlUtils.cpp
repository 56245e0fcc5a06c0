/*
 * Helpers shared by the shell controls: warnings routed through a replaceable handler, creating a
 * free folder name with mkdir, turning a FILETIME into a day count with a time fraction, the size,
 * date and type texts of an item, and parsing key texts and key presses into one 16-bit shortcut
 * value. TextToShortCut and ShortCutFromKeyEvent build the same layout (key code in the low byte,
 * modifier bits above it), so a parsed default key compares directly with a pressed one.
 * DefaultKeys parses its texts once and keeps them in static storage.
 */
#include "ShellControlUtils.h"

#include "UPTShConsts.h"
#include "UPTShellUtils.h"

#include "platform/ItemId.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// A function-local static, so the handler exists on first use whichever function runs first; an
// empty function means none is set.
std::function<void(const QString&)>& warningHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// Tries one name; 0 on success, else the errno.
int tryCreate(const QString& parent, const QString& name)
{
    // errno is read in the same expression, right after mkdir fails, before another call can
    // change it; the mode is further reduced by the process umask.
    return ::mkdir(QFile::encodeName(parent + name).constData(), 0777) == 0 ? 0 : errno;
}

// A key name as written in the resource texts and its code for the shortcut's low byte.
struct KeyName
{
    const char* name;
    quint8 code;
};

constexpr KeyName keyNames[] = {
    {"BkSp", 0x08}, {"Tab", 0x09},   {"Enter", 0x0D}, {"Esc", 0x1B},  {"Space", 0x20},
    {"PgUp", 0x21}, {"PgDn", 0x22},  {"End", 0x23},   {"Home", 0x24}, {"Left", 0x25},
    {"Up", 0x26},   {"Right", 0x27}, {"Down", 0x28},  {"Ins", 0x2D},  {"Del", 0x2E},
};

// A single letter or digit gives its upper-case character code ("a" and "A" both 0x41); "F" with 1
// to 24 gives 0x70 onward, so "F5" is 0x70 + 4 = 0x74; other names go to keyNames without case. A
// lone "F" is the letter F, and "F25" falls through to the table and gives 0.
quint8 keyCodeOfName(const QString& name)
{
    if (name.size() == 1 && (name[0].isDigit() || (name[0].toUpper() >= QLatin1Char('A') &&
                                                   name[0].toUpper() <= QLatin1Char('Z'))))
        return quint8(name[0].toUpper().unicode());
    if (name.size() >= 2 && name[0].toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        if (ok && number >= 1 && number <= 24)
            return quint8(0x70 + number - 1);
    }
    for (const KeyName& key : keyNames)
        if (name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0)
            return key.code;
    return 0;
}
} // namespace

void SetShellWarningHandler(std::function<void(const QString& text)> handler)
{
    // An empty function brings back the message box.
    warningHandler() = std::move(handler);
}

void ShowShellWarning(const QString& text)
{
    if (warningHandler())
        warningHandler()(text);
    else
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool CreateNewFolder(const QString& parentPath, QString& newName)
{
    // An empty parent means the current directory; the trailing slash lets tryCreate append the
    // name directly.
    const QString parent =
        AddTrailingChar(parentPath.isEmpty() ? QDir::currentPath() : parentPath, QLatin1Char('/'));
    const QString message = LoadResString(ShConsts::sCreateFolderFailed);
    // Each pass tries the bare base first, then base plus the suffix for 2 to 50; an existing name
    // moves on to the next number, any other error ends the pass after a warning with the system's
    // error text and the name.
    const auto pass = [&](const QString& base, const QString& suffixFormat) {
        for (int n = 1; n <= 50; ++n) {
            const QString name = n == 1 ? base : base + suffixFormat.arg(n);
            const int error = tryCreate(parent, name);
            if (error == 0) {
                newName = name;
                return true;
            }
            if (error != EEXIST) {
                ShowShellWarning(
                    FormatStrPos(message, {QString::fromLocal8Bit(std::strerror(error)), name}));
                return false;
            }
        }
        return false;
    };
    if (pass(LoadResString(ShConsts::sNewFolder), QStringLiteral(" (%1)")) ||
        pass(QStringLiteral("fldr"), QStringLiteral("%1")))
        return true;
    // Reached when neither pass created a folder; the warning names the "exists" error and the
    // first base name.
    ShowShellWarning(FormatStrPos(message, {QString::fromLocal8Bit(std::strerror(EEXIST)),
                                            LoadResString(ShConsts::sNewFolder)}));
    return false;
}

double FileTimeToLocalDateTime(quint64 fileTime)
{
    // 1601-01-01 to 1970-01-01 in 100 ns steps.
    constexpr qint64 unixEpoch = 116444736000000000LL;
    // Dividing by 10000 turns 100 ns steps into milliseconds. Example: fileTime equal to unixEpoch
    // gives 0 ms, 1970-01-01 00:00 UTC; in a UTC time zone that is 25569 days after 1899-12-30
    // with fraction 0, so 25569.0, and noon would give 25569.5.
    const QDateTime utc =
        QDateTime::fromMSecsSinceEpoch((qint64(fileTime) - unixEpoch) / 10000, Qt::UTC);
    const QDateTime local = utc.toLocalTime();
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const qint64 days = base.date().daysTo(local.date());
    return double(days) + double(local.time().msecsSinceStartOfDay()) / 86400000.0;
}

void GetSizeAndDate(PCItemIDList absIdList, QString& sizeText, QString& modifiedText)
{
    // Cleared first so that every early return leaves both texts empty.
    sizeText.clear();
    modifiedText.clear();
    const QByteArray path = NativePathFromIdList(absIdList);
    ItemIdView last;
    const bool isDrive = absIdList && IdSize(absIdList) != 0 &&
                         DecodeItemId(LastId(absIdList), last) && last.kind == ItemKind::Drive;
    if (path.isEmpty() || path == "/" || isDrive)
        return;
    struct stat st;
    // stat follows links; the lstat fallback still gives data for a link whose target is gone,
    // describing the link itself.
    if (::stat(path.constData(), &st) != 0 && ::lstat(path.constData(), &st) != 0)
        return;
    // Directories get no size text but still get a date.
    if (!S_ISDIR(st.st_mode))
        sizeText = FormatSizeKB(quint64(st.st_size));
    // A modification second of 0 is taken as missing and the change time is used instead;
    // nanoseconds are dropped.
    const qint64 seconds = st.st_mtim.tv_sec != 0 ? st.st_mtim.tv_sec : st.st_ctim.tv_sec;
    modifiedText = FormatShortDateTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

QString GetTypeName(PCItemIDList absIdList, std::uint32_t attributes)
{
    // Checked before any lookup, so items outside the file system never query type information.
    if (!(attributes & SFGAO::FILESYSTEM))
        return LoadResString(ShConsts::sSystemFolder);
    SHFileInfo info;
    if (!SHGetFileInfo(absIdList, SHGFI::TYPENAME | SHGFI::PIDL, info))
        return {};
    return info.typeName;
}

void GetItemDetails(PCItemIDList absIdList, std::uint32_t attributes, QString& sizeText,
                    QString& modifiedText, QString& typeText)
{
    GetSizeAndDate(absIdList, sizeText, modifiedText);
    typeText = GetTypeName(absIdList, attributes);
}

// Share is tested first, so a shared link gets 1.
int OverlayOfAttributes(std::uint32_t attributes)
{
    if (attributes & SFGAO::SHARE)
        return 1;
    return (attributes & SFGAO::LINK) ? 2 : 0;
}

const TPTShellControlDefKeyRec* DefaultKeys()
{
    // Filled on the first call only; entry i takes the resource string sKeySelectAll + i, so it
    // matches TPTShellControlDefKey value i when those seven strings follow in the enum's order.
    static TPTShellControlDefKeyRec keys[7];
    static bool parsed = false;
    if (!parsed) {
        for (int i = 0; i < 7; ++i) {
            keys[i].text = LoadResString(ShConsts::sKeySelectAll + i);
            keys[i].shortcut = TextToShortCut(keys[i].text);
        }
        parsed = true;
    }
    return keys;
}

quint16 TextToShortCut(const QString& text)
{
    quint16 modifiers = 0;
    QString rest = text;
    // Sweeps repeat until one finds no prefix, so prefixes may come in any order. Example:
    // "Ctrl+Shift+F5": the first sweep strips "Ctrl+", the second "Shift+", the third finds none;
    // "F5" gives 0x74, so the result is 0x74 | 0x4000 | 0x2000 = 0x6074.
    for (bool more = true; more;) {
        more = false;
        const struct
        {
            const char* prefix;
            quint16 bit;
        } prefixes[] = {{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"^", scCtrl}, {"Alt+", scAlt}};
        for (const auto& p : prefixes) {
            // A prefix is stripped only when something follows it, so "Ctrl+" or "^" alone stays
            // whole and gives 0.
            if (rest.startsWith(QLatin1String(p.prefix), Qt::CaseInsensitive) &&
                rest.size() > qsizetype(std::strlen(p.prefix))) {
                modifiers |= p.bit;
                rest = rest.mid(qsizetype(std::strlen(p.prefix)));
                more = true;
            }
        }
    }
    const quint8 code = keyCodeOfName(rest);
    // Text naming no key gives 0 even when modifiers were read.
    return code ? quint16(code | modifiers) : 0;
}

quint16 ShortCutFromKeyEvent(const QKeyEvent& event)
{
    const int key = event.key();
    quint8 code = 0;
    // Qt's key values for letters and digits equal their upper-case character codes, and F1 to F24
    // map onto 0x70 onward as in keyCodeOfName, so Ctrl+Shift+F5 pressed gives 0x6074 just like
    // the parsed text.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        code = quint8(key);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        code = quint8(0x70 + key - Qt::Key_F1);
    else {
        static const struct
        {
            int key;
            quint8 code;
        } table[] = {{Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D},
                     {Qt::Key_Enter, 0x0D},     {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},
                     {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
                     {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},
                     {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},     {Qt::Key_Insert, 0x2D},
                     {Qt::Key_Delete, 0x2E}};
        for (const auto& entry : table)
            if (entry.key == key)
                code = entry.code;
    }
    // Keys outside these ranges and the table give 0 whatever the modifiers.
    if (!code)
        return 0;
    quint16 shortcut = code;
    if (event.modifiers() & Qt::ShiftModifier)
        shortcut |= scShift;
    if (event.modifiers() & Qt::ControlModifier)
        shortcut |= scCtrl;
    if (event.modifiers() & Qt::AltModifier)
        shortcut |= scAlt;
    return shortcut;
}
