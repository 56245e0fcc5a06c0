#pragma once

#include "IdList.h"
#include "ShellFolder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;

// How a context menu is filled (QueryContextMenu).
namespace CMF {
constexpr std::uint32_t EXPLORE = 4;
constexpr std::uint32_t CANRENAME = 16;
} // namespace CMF

// What GetCommandString answers.
enum class CommandString { Verb, HelpText };

// The verbs of the menus at their fixed command offsets.
namespace VerbOffset {
constexpr int Open = 0;
constexpr int OpenAs = 1;
constexpr int Find = 2;
constexpr int Link = 16;
constexpr int Delete = 17;
constexpr int Rename = 18;
constexpr int Properties = 19;
constexpr int Cut = 24;
constexpr int Copy = 25;
constexpr int Paste = 26;
} // namespace VerbOffset

// The menu's text of the Send To submenu and of the placeholder it holds until the
// controls fill it.
QString SendToMenuText();
QString SendToPlaceholderText();

struct InvokeCommandInfo
{
    QWidget* owner = nullptr;
    int offset = 0;
    // Shift held: delete for good instead of moving to the Trash.
    bool shift = false;
    // Opening a folder explores it in the control that asked; nothing happens without one.
    std::function<void(PCItemIDList absIdList)> explore;
};

// The context menu of one or more items of one folder (the folder itself is an item of its
// parent). Items outside the file system offer only "open". Cut, copy, paste, delete, link
// and the Send To folders go to the installed FileVerbHandler; the other verbs show this
// program's own dialogs, which are where failures are reported.
class ContextMenu : public UiObject
{
public:
    ContextMenu(const std::shared_ptr<ShellFolder>& folder, const std::vector<PCItemIDList>& items);

    // Inserts the menu's commands at index, with identifiers firstId + offset (none above
    // lastId), the default item "Open" and a Send To submenu holding one greyed
    // placeholder. Returns the number of identifiers used as a success code.
    HRESULT QueryContextMenu(QMenu* menu, int index, int firstId, int lastId, std::uint32_t flags);
    // The verb name or the help text of an offset the menu offers.
    HRESULT GetCommandString(int offset, CommandString kind, QString& out) const;
    // Runs the verb at an offset; E_INVALIDARG for one the menu does not offer. "rename"
    // gives E_NOTIMPL: the controls rename in place themselves.
    HRESULT InvokeCommand(const InvokeCommandInfo& info);

    // The items' file-system paths (empty for items without one).
    QStringList paths() const;
    QList<QByteArray> nativePaths() const;

private:
    struct Item
    {
        IdListPtr absIdList;
        QByteArray nativePath;
        QString path;
        std::uint32_t attributes = 0;
    };

    bool offers(int offset, std::uint32_t flags) const;
    bool allHave(std::uint32_t attributes) const;
    bool allHavePaths() const;
    bool singleFolder() const;
    void open(const InvokeCommandInfo& info);

    std::vector<Item> m_items;
    // The flags of the last QueryContextMenu: whether rename is offered.
    std::uint32_t m_flags = CMF::EXPLORE;
};

// Registers ContextMenu as the namespace's maker of context menus.
void InstallContextMenus();

// Runs the Send To entry at a path with the files: a folder (or a link to one) receives
// copies, a .desktop file's application or an executable is started with them. False,
// after a message, when the entry can do neither.
bool RunSendToEntry(const QString& entryPath, const QList<QByteArray>& files, QWidget* parent);
