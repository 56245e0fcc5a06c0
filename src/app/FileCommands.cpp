// The main window's file commands: new folders and shortcuts, opening, renaming,
// properties, search, network drives and diskettes.
#include "MainForm.h"

#include "explorer/Child.h"
#include "platform/ContextMenu.h"
#include "platform/FindDialog.h"
#include "platform/MsgBox.h"
#include "platform/NetworkDialogs.h"
#include "platform/NewShortcutDialog.h"
#include "platform/OpenWithDialog.h"
#include "platform/StartProgram.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

// Wires twelve menu actions, found by object name, to their handlers. Every name in the table must
// name a QAction child of the window, since the result of findChild is used without a check. Each
// action is taken out of m_pendingCommands, enabled, and connected.
void TfrmMain::connectFileCommands()
{
    InstallContextMenus();
    // Requests to reveal an item are routed to revealItem, which selects it in the active explorer
    // window.
    SetRevealHandler([this](const QString& path) { revealItem(path); });
    const struct
    {
        const char* name;
        void (TfrmMain::*handler)();
    } commands[] = {
        {"Folder1", &TfrmMain::Folder1Click},
        {"Shortcut1", &TfrmMain::Shortcut1Click},
        {"Open1", &TfrmMain::Open1Click},
        {"OpenWithAssociate1", &TfrmMain::OpenWithAssociate1Click},
        {"CreateShortcut1", &TfrmMain::CreateShortcut1Click},
        {"Rename1", &TfrmMain::Rename1Click},
        {"Properties1", &TfrmMain::Properties1Click},
        {"Find1", &TfrmMain::Find1Click},
        {"MapNetworkDrive1", &TfrmMain::MapNetworkDrive1Click},
        {"DisconnectNetworkDrive1", &TfrmMain::DisconnectNetworkDrive1Click},
        {"FormatDiskette1", &TfrmMain::FormatDiskette1Click},
        {"CopyDiskette1", &TfrmMain::CopyDiskette1Click},
    };
    for (const auto& command : commands) {
        QAction* action = findChild<QAction*>(QLatin1String(command.name));
        m_pendingCommands->removeAction(action);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, command.handler);
    }
    // Off until an explorer window enables them for its folder and selection.
    for (const char* name : {"Folder1", "Shortcut1", "OpenWithAssociate1"})
        findChild<QAction*>(QLatin1String(name))->setEnabled(false);
}

// Reports a control only when the active explorer window is also the MDI area's active subwindow.
// The focus widget, or one of its ancestors, is checked against List1 first and then Tree1.
TfrmMain::FocusedControl TfrmMain::focusedControl() const
{
    if (!activeChild || !m_mdiArea->activeSubWindow() ||
        m_mdiArea->activeSubWindow()->widget() != activeChild)
        return FocusedControl::None;
    QWidget* focused = activeChild->focusWidget();
    if (!focused)
        return FocusedControl::None;
    if (focused == List1 || List1->isAncestorOf(focused))
        return FocusedControl::List;
    if (focused == Tree1 || Tree1->isAncestorOf(focused))
        return FocusedControl::Tree;
    return FocusedControl::None;
}

// Sends a shell verb to the selected items of the focused list, or to the selected node of the
// focused tree. With neither focused it does nothing.
void TfrmMain::focusRuleVerb(const QString& verb)
{
    switch (focusedControl()) {
    case FocusedControl::List:
        List1->InvokeSelectionCommand(verb);
        break;
    case FocusedControl::Tree:
        Tree1->InvokeNodeCommand(Tree1->SelectedNode(), verb);
        break;
    case FocusedControl::None:
        break;
    }
}

void TfrmMain::Folder1Click()
{
    // Without an explorer tree there is no folder to create in.
    if (Tree1)
        Tree1->NewFolder();
}

void TfrmMain::Shortcut1Click()
{
    // A shortcut needs a selected folder; the tree is refreshed only if the dialog is accepted.
    if (!Tree1 || Tree1->SelectedPath().isEmpty())
        return;
    NewShortcutDialog dialog(Tree1->SelectedPath(), this);
    if (dialog.exec() == QDialog::Accepted)
        Tree1->RefreshTree();
}

void TfrmMain::Open1Click()
{
    // The list opens its selection directly, while the tree goes through the "open" verb on its
    // selected node.
    switch (focusedControl()) {
    case FocusedControl::List:
        List1->OpenSelected();
        break;
    case FocusedControl::Tree:
        Tree1->InvokeNodeCommand(Tree1->SelectedNode(), QStringLiteral("open"));
        break;
    case FocusedControl::None:
        break;
    }
}

void TfrmMain::OpenWithAssociate1Click()
{
    // Open With always acts on the list's selected item, whichever control has the focus.
    if (TPTShListData* data = List1 ? List1->SelectedData() : nullptr)
        ShowOpenWithDialog({data->Path()}, this);
}

void TfrmMain::CreateShortcut1Click()
{
    focusRuleVerb(QStringLiteral("link"));
}

void TfrmMain::Rename1Click()
{
    if (!activeChild)
        return;
    // A list selection wins over the tree; the first row SelectedRows returns is renamed.
    if (List1->SelectedCount() > 0)
        List1->EditItem(List1->SelectedRows().first());
    else
        Tree1->EditNode(Tree1->SelectedNode());
}

void TfrmMain::Properties1Click()
{
    focusRuleVerb(QStringLiteral("properties"));
}

void TfrmMain::Find1Click()
{
    // Search runs as a command on the list's current folder.
    if (List1)
        List1->InvokeFolderCommand(QStringLiteral("find"));
}

void TfrmMain::MapNetworkDrive1Click()
{
    ConnectServerDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // After a drive is mapped, every explorer window's tree is refreshed so the new drive shows
    // up.
    for (TfrmChild* child : explorerWindows())
        child->Tree1->RefreshTree();
}

void TfrmMain::DisconnectNetworkDrive1Click()
{
    DisconnectDialog dialog(this);
    // Nothing is refreshed after a disconnect.
    dialog.exec();
}

void TfrmMain::FormatDiskette1Click()
{
    // Both diskette commands only show a message.
    MsgBox(QStringLiteral("Formatting diskettes has no counterpart on this system."), {},
           MsgBoxFlags::IconInformation);
}

void TfrmMain::CopyDiskette1Click()
{
    MsgBox(QStringLiteral("Copying diskettes has no counterpart on this system."), {},
           MsgBoxFlags::IconInformation);
}

// Moves the active window's tree to the item's parent folder, then selects and scrolls to the list
// row whose path matches.
void TfrmMain::revealItem(const QString& path)
{
    if (!activeChild)
        return;
    const QFileInfo item(path);
    Tree1->SetCurrentPath(item.absolutePath());
    // The list's pending work is flushed right after the folder change and before its rows are
    // scanned.
    List1->FlushPending(true);
    for (int row = 0; row < List1->Count(); ++row)
        if (List1->ItemData(row)->Path() == item.absoluteFilePath()) {
            List1->SetSelected(row, true);
            List1->CurrentView()->scrollTo(List1->Model()->index(row, 0));
        }
}
