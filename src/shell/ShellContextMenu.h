#pragma once

#include "platform/ContextMenu.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class ShellFolder;

// The shell context menus of tree and list: building them, invoking their commands by
// number or verb name, the Send To submenu the program fills itself, and the hint texts.
//
// Command identifiers: 50 and above are the menu's commands (offset = identifier - 50, 68 is
// rename), 1 to 49 the Send To entries (entry = identifier - 1), 0 nothing chosen.
constexpr int FirstShellCommandId = 50;
constexpr int LastShellCommandId = 0x7FFF;
constexpr int ShellRenameId = FirstShellCommandId + VerbOffset::Rename;
constexpr int MaxSendToItems = 49;

// A verb given as a command offset or a name.
struct ContextVerb
{
    ContextVerb(int commandOffset) : offset(commandOffset) {}
    ContextVerb(const QString& verbName) : name(verbName) {}
    ContextVerb(const char* verbName) : name(QLatin1String(verbName)) {}
    int offset = -1;
    QString name;
};

// The context menu of items of a folder and a new popup filled from it (flags CMF_*). A
// folder refusing a menu returns its failure with both results empty; a failure to fill it
// raises EShellError with the system's text.
HRESULT BuildContextMenu(QWidget* owner, ShellFolder* folder,
                         const std::vector<PCItemIDList>& items, std::uint32_t flags, int firstId,
                         std::shared_ptr<ContextMenu>& menu, std::unique_ptr<QMenu>& popup);

// Runs a verb of a menu. `info` carries what the caller adds (owner, Shift, how to explore a
// folder); its offset is set here. A verb the menu does not offer runs nothing and gives
// E_INVALIDARG.
HRESULT InvokeContextCommand(ContextMenu& menu, const ContextVerb& verb, InvokeCommandInfo info);

// The offset of a top-level verb of the menu, compared without case; -1 when there is none.
// Verbs inside submenus are not found.
int FindVerbOffset(ContextMenu& menu, const QString& name);

// Connects a tracked popup to the handlers below: submenus fill on opening, highlighted
// commands send their help text (the empty text for others) to `hint`.
void AttachMenuHandlers(QMenu* popup, ContextMenu* menu, std::function<void(const QString&)> hint);

// Shows a shell menu with its handlers attached and returns the identifier chosen (0 for
// none). Once the menu has closed, `hint` gets the empty text: nothing is highlighted.
int TrackShellMenu(QMenu& popup, ContextMenu* menu, const QPoint& globalPos,
                   const std::function<void(const QString&)>& hint);

// A submenu about to open that holds only the greyed placeholder is the Send To submenu:
// it gets one item per Send To entry (sorted, names without extension, with icons and
// mnemonics), identifiers 1, 2, ..., at most MaxSendToItems.
void HandleMenuInitPopup(QMenu* popup);

// The help text of a highlighted item: empty below 50, for submenus and unknown commands.
QString HandleMenuSelect(QAction* action, ContextMenu* menu);

// The Send To list: entry names (with extension), sorted, only ever added to while the
// program runs.
const QStringList& SendToEntries();

// Runs Send To entry `entry` with the files.
void SendToItem(int entry, const QList<QByteArray>& files, QWidget* owner);

// Shows a popup at a screen point and returns the identifier chosen, 0 for none. Tests set
// a tracker that chooses instead of a user.
int TrackPopupMenu(QMenu& popup, const QPoint& globalPos);
void SetPopupTracker(std::function<int(QMenu& popup)> tracker);
