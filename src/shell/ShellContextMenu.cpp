/*
 * Builds shell context menus into QMenus, turns a verb name into a command offset, runs commands
 * and fills Send To submenus from the Send To folder. Command actions keep their command id in
 * their data, and the offset is that id minus the first id used. A submenu is filled with Send To
 * entries when it opens holding a single disabled action. Hovering an action passes its help text
 * to an optional hint callback. The Send To cache and an optional popup tracker, which replaces
 * QMenu::exec, live in function-local statics shared by every call.
 */
#include "ShellContextMenu.h"

#include "ShellErrors.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

#include <map>

namespace {
// Send To entries by name, with their image index (-1 when the entry cannot be parsed).
std::map<QString, int>& sendToIcons()
{
    // Entries are only added, never erased; a name already present is not read again.
    static std::map<QString, int> icons;
    return icons;
}

QStringList& sendToNames()
{
    // Rebuilt from the map, so the names come in the map's key order.
    static QStringList names;
    return names;
}

std::function<int(QMenu&)>& popupTracker()
{
    static std::function<int(QMenu&)> tracker;
    return tracker;
}

void readSendToFolder()
{
    const QString folder = GetSpecialFolderPath(CSIDL::SENDTO);
    const QDir dir(folder);
    // Folders are listed too: they receive copies.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (sendToIcons().count(name))
            continue;
        IdListPtr id(PathToIdList(entry.absoluteFilePath()));
        sendToIcons()[name] = id ? GetIconIndex(id.get(), SHGFI::SMALLICON) : -1;
    }
    sendToNames().clear();
    for (const auto& [name, icon] : sendToIcons())
        sendToNames().append(name);
}

// The name shown: without its extension, with the first letter as the mnemonic.
QString sendToCaption(const QString& name)
{
    // Example: "Mail & Fax.lnk" becomes "&Mail && Fax"; a name whose only dot is first, such as
    // ".x", keeps its whole text.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString shown = dot > 0 ? name.left(dot) : name;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QLatin1Char('&') + shown;
}
} // namespace

HRESULT BuildContextMenu(QWidget* owner, ShellFolder* folder,
                         const std::vector<PCItemIDList>& items, std::uint32_t flags, int firstId,
                         std::shared_ptr<ContextMenu>& menu, std::unique_ptr<QMenu>& popup)
{
    // Both outputs are cleared first and set only on full success. A failure from GetUIObjectOf is
    // returned, a missing ContextMenu gives E_NOINTERFACE, and a failed QueryContextMenu throws.
    menu.reset();
    popup.reset();
    std::shared_ptr<UiObject> object;
    const HRESULT hr = folder->GetUIObjectOf(items, UiObjectKind::ContextMenu, object);
    if (FAILED(hr))
        return hr;
    auto contextMenu = std::dynamic_pointer_cast<ContextMenu>(object);
    if (!contextMenu)
        return E_NOINTERFACE;
    auto filled = std::make_unique<QMenu>(owner);
    const HRESULT query =
        contextMenu->QueryContextMenu(filled.get(), 0, firstId, LastShellCommandId, flags);
    if (FAILED(query))
        throw EShellError(SysErrorMessage(query));
    menu = std::move(contextMenu);
    popup = std::move(filled);
    return hr;
}

int FindVerbOffset(ContextMenu& menu, const QString& name)
{
    // The scratch menu is filled only to read the actions' ids. Separators and submenus are
    // skipped, so verbs inside submenus are not found, and the match ignores case. The result is
    // −1 when nothing matches.
    QMenu scratch;
    const HRESULT hr =
        menu.QueryContextMenu(&scratch, 0, FirstShellCommandId, LastShellCommandId, CMF::EXPLORE);
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    for (QAction* action : scratch.actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        QString verb;
        const int offset = action->data().toInt() - FirstShellCommandId;
        if (SUCCEEDED(menu.GetCommandString(offset, CommandString::Verb, verb)) &&
            verb.compare(name, Qt::CaseInsensitive) == 0)
            return offset;
    }
    return -1;
}

HRESULT InvokeContextCommand(ContextMenu& menu, const ContextVerb& verb, InvokeCommandInfo info)
{
    // A verb name takes precedence over the offset.
    info.offset = verb.name.isEmpty() ? verb.offset : FindVerbOffset(menu, verb.name);
    if (info.offset < 0)
        return E_INVALIDARG;
    return menu.InvokeCommand(info);
}

void HandleMenuInitPopup(QMenu* popup)
{
    const QList<QAction*> actions = popup->actions();
    // Any submenu holding exactly one disabled action is treated as the Send To placeholder.
    // Re-adding a disabled placeholder when the folder is empty lets the next opening try again.
    if (actions.size() != 1 || actions.first()->isEnabled())
        return;
    readSendToFolder();
    popup->removeAction(actions.first());
    delete actions.first();
    const QStringList& names = sendToNames();
    for (int entry = 0; entry < names.size() && entry < MaxSendToItems; ++entry) {
        QAction* item = popup->addAction(sendToCaption(names[entry]));
        // Data is the entry number plus one, so 0 still means nothing was chosen.
        item->setData(entry + 1);
        const int icon = sendToIcons()[names[entry]];
        if (icon >= 0)
            item->setIcon(GetSystemImageList(16).icon(icon));
    }
    if (names.isEmpty())
        popup->addAction(SendToPlaceholderText())->setEnabled(false);
}

QString HandleMenuSelect(QAction* action, ContextMenu* menu)
{
    QString text;
    const int id = action ? action->data().toInt() : 0;
    // Help text is asked for only for command ids, never for submenus, and any failure gives an
    // empty hint.
    if (!menu || id < FirstShellCommandId || action->menu() ||
        FAILED(menu->GetCommandString(id - FirstShellCommandId, CommandString::HelpText, text)))
        return {};
    return text;
}

void AttachMenuHandlers(QMenu* popup, ContextMenu* menu, std::function<void(const QString&)> hint)
{
    for (QAction* action : popup->actions())
        if (QMenu* submenu = action->menu()) {
            // Submenus are handled at every depth, and all of them report hovers to the same hint.
            QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                             [submenu] { HandleMenuInitPopup(submenu); });
            AttachMenuHandlers(submenu, menu, hint);
        }
    if (hint)
        QObject::connect(popup, &QMenu::hovered, popup,
                         [menu, hint](QAction* action) { hint(HandleMenuSelect(action, menu)); });
}

int TrackShellMenu(QMenu& popup, ContextMenu* menu, const QPoint& globalPos,
                   const std::function<void(const QString&)>& hint)
{
    AttachMenuHandlers(&popup, menu, hint);
    const int id = TrackPopupMenu(popup, globalPos);
    if (hint)
        hint({});
    return id;
}

const QStringList& SendToEntries()
{
    // The folder is read on first use; while it stays empty, each call reads it again.
    if (sendToNames().isEmpty())
        readSendToFolder();
    return sendToNames();
}

void SendToItem(int entry, const QList<QByteArray>& files, QWidget* owner)
{
    const QStringList& names = SendToEntries();
    // An entry outside the list is ignored.
    if (entry < 0 || entry >= names.size())
        return;
    RunSendToEntry(GetSpecialFolderPath(CSIDL::SENDTO) + QLatin1Char('/') + names[entry], files,
                   owner);
}

int TrackPopupMenu(QMenu& popup, const QPoint& globalPos)
{
    // An installed tracker replaces exec; without one, the chosen action's data is returned, or 0
    // when the menu is dismissed.
    if (popupTracker())
        return popupTracker()(popup);
    QAction* chosen = popup.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

void SetPopupTracker(std::function<int(QMenu& popup)> tracker)
{
    // An empty function brings back QMenu::exec.
    popupTracker() = std::move(tracker);
}
