/*
 * Builds the context menu of one or more items of a folder and runs the verb picked from it. The
 * constructor resolves each item once into an absolute ID list, a native path, its text form and
 * its attributes, and offers() decides from those alone which verbs apply. QueryContextMenu
 * inserts the offered verbs as actions whose data is firstId plus the verb's offset and keeps the
 * flags it was given, which GetCommandString checks later. InvokeCommand checks the offset again
 * and then either shows one of the program's dialogs or passes the items' native paths to the
 * installed FileVerbHandler.
 */
#include "ContextMenu.h"

#include "FileVerbHandler.h"
#include "FindDialog.h"
#include "MsgBox.h"
#include "OpenWithDialog.h"
#include "PropertiesDialog.h"
#include "StartProgram.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {
// One menu entry: its fixed offset, the verb name GetCommandString answers, the menu text with its
// "&" accelerator, and the status tip.
struct VerbDef
{
    int offset;
    const char* verb;
    const char* text;
    const char* help;
};

// In menu order; a separator goes before the entries whose offset starts a new group.
constexpr VerbDef verbs[] = {
    {VerbOffset::Open, "open", "&Open", "Opens the selected items."},
    {VerbOffset::OpenAs, "openas", "Open &With...",
     "Opens the selected files with a program you choose."},
    {VerbOffset::Find, "find", "&Find...", "Searches for files in this folder."},
    {VerbOffset::Cut, "cut", "Cu&t", "Puts the selected items on the clipboard to be moved."},
    {VerbOffset::Copy, "copy", "&Copy", "Puts the selected items on the clipboard to be copied."},
    {VerbOffset::Paste, "paste", "&Paste",
     "Copies or moves the clipboard's files into this folder."},
    {VerbOffset::Link, "link", "Create &Shortcut", "Creates shortcuts to the selected items."},
    {VerbOffset::Delete, "delete", "&Delete", "Moves the selected items to the Trash."},
    {VerbOffset::Rename, "rename", "Rena&me", "Renames the selected item."},
    {VerbOffset::Properties, "properties", "P&roperties",
     "Shows the properties of the selected items."},
};

// Linear search of the table; null for an offset that has no entry, which GetCommandString turns
// into E_INVALIDARG.
const VerbDef* verbAt(int offset)
{
    for (const VerbDef& def : verbs)
        if (def.offset == offset)
            return &def;
    return nullptr;
}

// Cut, Link and Properties each open a group, so the menu reads opening verbs, Send To,
// cut/copy/paste, link/delete/rename, and properties, each group set off by a separator.
bool startsGroup(int offset)
{
    return offset == VerbOffset::Cut || offset == VerbOffset::Link ||
           offset == VerbOffset::Properties;
}

} // namespace

QString SendToMenuText()
{
    return QStringLiteral("Se&nd To");
}

QString SendToPlaceholderText()
{
    return QStringLiteral("(empty)");
}

// The attributes to ask about go in as a mask and GetAttributesOf answers for this one item; when
// it fails the item counts as having none of them, so every verb that needs CAN… or FOLDER is
// withheld.
ContextMenu::ContextMenu(const std::shared_ptr<ShellFolder>& folder,
                         const std::vector<PCItemIDList>& items)
{
    for (PCItemIDList id : items) {
        Item item;
        item.absIdList.reset(ConcatIdLists(nullptr, folder->absIdList(), id));
        item.nativePath = NativePathFromIdList(item.absIdList.get());
        item.path = QFile::decodeName(item.nativePath);
        item.attributes = SFGAO::FOLDER | SFGAO::FILESYSTEM | SFGAO::CANRENAME | SFGAO::CANDELETE |
                          SFGAO::CANMOVE | SFGAO::CANCOPY | SFGAO::CANLINK;
        if (FAILED(folder->GetAttributesOf(1, &id, item.attributes)))
            item.attributes = 0;
        m_items.push_back(std::move(item));
    }
}

QStringList ContextMenu::paths() const
{
    QStringList result;
    for (const Item& item : m_items)
        result.append(item.path);
    return result;
}

QList<QByteArray> ContextMenu::nativePaths() const
{
    QList<QByteArray> result;
    for (const Item& item : m_items)
        result.append(item.nativePath);
    return result;
}

bool ContextMenu::allHave(std::uint32_t attributes) const
{
    for (const Item& item : m_items)
        if ((item.attributes & attributes) != attributes)
            return false;
    return true;
}

// False for no items at all, so an empty menu offers none of the path verbs.
bool ContextMenu::allHavePaths() const
{
    for (const Item& item : m_items)
        if (item.path.isEmpty())
            return false;
    return !m_items.empty();
}

bool ContextMenu::singleFolder() const
{
    return m_items.size() == 1 && allHavePaths() && allHave(SFGAO::FOLDER);
}

// Open needs only an item; every other verb also needs a file-system path for each item. OpenAs is
// refused as soon as any item is a folder, Find and Paste need exactly one folder, and Rename also
// needs CANRENAME in the flags and exactly one item.
bool ContextMenu::offers(int offset, std::uint32_t flags) const
{
    if (m_items.empty())
        return false;
    if (offset == VerbOffset::Open)
        return true;
    if (!allHavePaths())
        return false;
    switch (offset) {
    case VerbOffset::OpenAs: {
        for (const Item& item : m_items)
            if (item.attributes & SFGAO::FOLDER)
                return false;
        return true;
    }
    case VerbOffset::Find:
    case VerbOffset::Paste:
        return singleFolder();
    case VerbOffset::Cut:
        return allHave(SFGAO::CANMOVE);
    case VerbOffset::Copy:
        return allHave(SFGAO::CANCOPY);
    case VerbOffset::Link:
        return allHave(SFGAO::CANLINK);
    case VerbOffset::Delete:
        return allHave(SFGAO::CANDELETE);
    case VerbOffset::Rename:
        return (flags & CMF::CANRENAME) && m_items.size() == 1 && allHave(SFGAO::CANRENAME);
    case VerbOffset::Properties:
        return true;
    default:
        return false;
    }
}

HRESULT ContextMenu::QueryContextMenu(QMenu* menu, int index, int firstId, int lastId,
                                      std::uint32_t flags)
{
    if (!menu)
        return E_INVALIDARG;
    m_flags = flags;
    QList<QAction*> added;
    // Items without paths get no Send To submenu: starting as already added keeps it out.
    bool sendToAdded = !allHavePaths();
    int used = 0;
    for (const VerbDef& def : verbs) {
        // Commands are numbered by offset, not by position, so a verb whose offset would pass
        // lastId is left out while lower ones stay.
        const int id = firstId + def.offset;
        if (id > lastId || !offers(def.offset, flags))
            continue;
        // The first group start that has entries before it gets the separator, followed by the
        // Send To submenu and one more separator; if Cut is not offered, Send To goes before Link
        // instead.
        if (startsGroup(def.offset) && !added.isEmpty()) {
            added.append(nullptr);
            // The Send To submenu closes the group of the opening verbs.
            if (!sendToAdded) {
                auto* sendTo = new QMenu(SendToMenuText(), menu);
                sendTo->addAction(SendToPlaceholderText())->setEnabled(false);
                added.append(sendTo->menuAction());
                added.append(nullptr);
                sendToAdded = true;
            }
        }
        auto* action = new QAction(QLatin1String(def.text), menu);
        action->setData(id);
        action->setStatusTip(QLatin1String(def.help));
        if (def.offset == VerbOffset::Paste) {
            FileVerbHandler* handler = GetFileVerbHandler();
            // Paste is shown when the target is one folder but greyed out when the clipboard holds
            // no files or no handler is installed.
            action->setEnabled(handler && handler->ClipboardHasFiles());
        }
        added.append(action);
        // The highest offset plus one, not a count of actions: with every verb offered it is
        // Paste's 26 + 1 = 27, because the table is not in offset order.
        used = std::max(used, def.offset + 1);
    }
    // An index at or past the end appends, as insertAction and insertSeparator treat a null
    // "before" as the end.
    QAction* before = index < menu->actions().size() ? menu->actions().at(index) : nullptr;
    for (QAction* action : added) {
        if (!action) {
            menu->insertSeparator(before);
            continue;
        }
        menu->insertAction(before, action);
        // Open, when offered, becomes the bold default action; the comparison relies on data being
        // firstId plus the offset.
        if (action->data().toInt() == firstId + VerbOffset::Open)
            menu->setDefaultAction(action);
    }
    return HRESULT(used);
}

HRESULT ContextMenu::GetCommandString(int offset, CommandString kind, QString& out) const
{
    const VerbDef* def = verbAt(offset);
    // Checked against the flags of the last QueryContextMenu; before any call they lack CANRENAME,
    // so "rename" has no string then.
    if (!def || !offers(offset, m_flags))
        return E_INVALIDARG;
    out = QLatin1String(kind == CommandString::Verb ? def->verb : def->help);
    return S_OK;
}

void ContextMenu::open(const InvokeCommandInfo& info)
{
    // A control shows one folder: the first one chosen is explored.
    bool explored = false;
    // Files are opened by kind one by one, while only the first folder is passed to explore;
    // further folders are skipped.
    for (const Item& item : m_items) {
        if (item.attributes & SFGAO::FOLDER) {
            if (info.explore && !explored)
                info.explore(item.absIdList.get());
            explored = true;
        } else if (!item.path.isEmpty()) {
            OpenFileByKind(item.path);
        }
    }
}

HRESULT ContextMenu::InvokeCommand(const InvokeCommandInfo& info)
{
    // Verbs invoked by offset without a menu shown before are checked as if renaming were
    // allowed: the controls decide that themselves.
    if (!offers(info.offset, m_flags | CMF::CANRENAME))
        return E_INVALIDARG;
    FileVerbHandler* handler = GetFileVerbHandler();
    const QStringList files = paths();
    switch (info.offset) {
    case VerbOffset::Open:
        open(info);
        return S_OK;
    case VerbOffset::OpenAs:
        ShowOpenWithDialog(files, info.owner);
        return S_OK;
    case VerbOffset::Find:
        // Find and Paste are offered only for a single folder, so the first path is that folder.
        ShowFindDialog(files.first(), info.owner);
        return S_OK;
    case VerbOffset::Rename:
        return E_NOTIMPL;
    case VerbOffset::Properties:
        ShowPropertiesDialog(nativePaths(), info.owner);
        return S_OK;
    // The remaining verbs need the file-verb handler; without one they fail with E_FAIL.
    default:
        break;
    }
    if (!handler)
        return E_FAIL;
    // The file operations take the names' bytes: names that are not valid UTF-8 have no
    // text that leads back to them.
    const QList<QByteArray> native = nativePaths();
    switch (info.offset) {
    case VerbOffset::Cut:
    case VerbOffset::Copy:
        handler->CopyToClipboard(native, info.offset == VerbOffset::Cut);
        break;
    case VerbOffset::Paste:
        handler->PasteFromClipboard(native.first(), info.owner);
        break;
    case VerbOffset::Link:
        handler->LinkItems(native, info.owner);
        break;
    case VerbOffset::Delete:
        handler->TrashItems(native, info.shift, info.owner);
        break;
    default:
        return E_INVALIDARG;
    }
    return S_OK;
}

void InstallContextMenus()
{
    // Each request for a context menu of a folder's items builds a new ContextMenu from them.
    SetUiObjectFactory(UiObjectKind::ContextMenu,
                       [](const std::shared_ptr<ShellFolder>& folder,
                          const std::vector<PCItemIDList>& items) -> std::shared_ptr<UiObject> {
                           return std::make_shared<ContextMenu>(folder, items);
                       });
}

bool RunSendToEntry(const QString& entryPath, const QList<QByteArray>& files, QWidget* parent)
{
    // Paths are decoded to text only for the programs started; a folder target receives the
    // original bytes.
    const QFileInfo entry(entryPath);
    bool started = false;
    QStringList arguments;
    for (const QByteArray& file : files)
        arguments << QFile::decodeName(file);
    // A folder returns true as soon as the copy is handed over; without a handler it falls through
    // to the message.
    if (entry.isDir()) {
        FileVerbHandler* handler = GetFileVerbHandler();
        if (handler) {
            handler->CopyItems(files, QFile::encodeName(entry.absoluteFilePath()), parent);
            return true;
        }
    } else if (entry.suffix() == QLatin1String("desktop")) {
        started = Launch({LaunchRequest::DesktopEntry, entryPath, arguments, {}});
    } else if (entry.isExecutable()) {
        started = Launch({LaunchRequest::Program, entry.absoluteFilePath(), arguments, {}});
    }
    if (!started)
        MsgBox(QStringLiteral("\"%1\" cannot receive files.").arg(entry.fileName()),
               QStringLiteral("Error"), MsgBoxFlags::IconWarning);
    return started;
}
