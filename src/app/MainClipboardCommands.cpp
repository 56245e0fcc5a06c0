// The main window's clipboard, delete and selection commands on the active explorer window.
#include "MainForm.h"

#include "explorer/Child.h"
#include "platform/FileVerbs.h"
#include "platform/ShellFolder.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"
#include "shell/ShellTreeData.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

void TfrmMain::createClipboardCommands()
{
    // Pairs each action with its handler. Delete1 has a null handler: it gets its enabled state
    // here but no connection.
    const struct
    {
        QAction* action;
        void (TfrmMain::*handler)();
    } commands[] = {
        {actCut, &TfrmMain::actCutExecute},
        {actCopy, &TfrmMain::actCopyExecute},
        {actPaste, &TfrmMain::actPasteExecute},
        {actDelete, &TfrmMain::actDeleteExecute},
        {findChild<QAction*>(QStringLiteral("Delete1")), nullptr},
        {findChild<QAction*>(QStringLiteral("SelectAll1")), &TfrmMain::SelectAll1Click},
        {findChild<QAction*>(QStringLiteral("DeselectAll1")), &TfrmMain::DeselectAll1Click},
        {findChild<QAction*>(QStringLiteral("InvertSelection1")),
         &TfrmMain::InvertSelection1Click}};
    for (const auto& command : commands) {
        // Leaving the disabled group does not give the enabled state back by itself.
        m_pendingCommands->removeAction(command.action);
        // Every action but Paste starts enabled; Paste waits for a cut or copy, which enables it
        // in clipboardCommand.
        command.action->setEnabled(command.action != actPaste);
        if (command.handler)
            connect(command.action, &QAction::triggered, this, command.handler);
    }
}

bool TfrmMain::selectionRuleUsesList() const
{
    // The preview window, when active, has no list: the rule falls back to the tree node.
    const QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    // The list is used only when it exists, an explorer window is active, the active subwindow (if
    // any) holds that window, and at least one row is selected.
    return List1 && activeChild && (!active || active->widget() == activeChild) &&
           List1->SelectedCount() > 0;
}

namespace {
// The names' bytes, not their shown texts: a name that is not valid UTF-8 has no text that
// leads back to it.
QByteArray selectedFolderPath(TPTShellTree* tree)
{
    TPTShTreeData* data = tree ? tree->NodeData(tree->SelectedNode()) : nullptr;
    return data ? NativePathFromIdList(data->AbsIdList()) : QByteArray();
}
} // namespace

QList<QByteArray> TfrmMain::selectionRulePaths(bool& onTreeNode) const
{
    QList<QByteArray> paths;
    // onTreeNode reports the source: false for the list's selected rows, true for the tree's
    // selected node.
    onTreeNode = !selectionRuleUsesList();
    if (!onTreeNode) {
        // Rows without data or with an empty native path are skipped, so the result can be shorter
        // than the selection, or empty.
        for (int row : List1->SelectedRows())
            if (TPTShListData* data = List1->ItemData(row))
                if (QByteArray path = NativePathFromIdList(data->AbsIdList()); !path.isEmpty())
                    paths << path;
        return paths;
    }
    // The tree's top node takes no verbs.
    if (Tree1 && Tree1->SelectedNode() != Tree1->RootNode())
        if (QByteArray path = selectedFolderPath(Tree1); !path.isEmpty())
            paths << path;
    return paths;
}

void TfrmMain::clipboardCommand(bool cut)
{
    bool onTreeNode = false;
    const QList<QByteArray> paths = selectionRulePaths(onTreeNode);
    // With nothing selected, or nothing that has a native path, the clipboard and Paste stay as
    // they were.
    if (paths.isEmpty())
        return;
    platform::CopyToClipboard(paths, cut);
    actPaste->setEnabled(true);
}

void TfrmMain::actCutExecute()
{
    clipboardCommand(true);
}

void TfrmMain::actCopyExecute()
{
    clipboardCommand(false);
}

void TfrmMain::actPasteExecute()
{
    // Paste always goes into the tree's selected folder, whatever the list selection.
    const QByteArray folder = selectedFolderPath(Tree1);
    if (folder.isEmpty())
        return;
    platform::PasteFromClipboard(folder, this);
    Tree1->RefreshTree();
    UpdatePasteEnabled();
}

void TfrmMain::actDeleteExecute()
{
    bool onTreeNode = false;
    const QList<QByteArray> paths = selectionRulePaths(onTreeNode);
    if (paths.isEmpty())
        return;
    // Holding Shift when the command runs deletes permanently instead of moving to the trash.
    const bool permanently = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    platform::TrashItems(paths, permanently, this);
    // Only a delete on the tree node refreshes the tree here.
    if (onTreeNode)
        Tree1->RefreshTree();
}

void TfrmMain::SelectAll1Click()
{
    if (!List1)
        return;
    // Each selection command focuses the list's current view before changing rows.
    List1->CurrentView()->setFocus();
    List1->SelectAll();
}

void TfrmMain::DeselectAll1Click()
{
    if (!List1)
        return;
    List1->CurrentView()->setFocus();
    for (int row = 0; row < List1->Count(); ++row)
        List1->SetSelected(row, false);
}

void TfrmMain::InvertSelection1Click()
{
    if (!List1)
        return;
    List1->CurrentView()->setFocus();
    // Each row's state is flipped in turn; e.g. with rows 0 and 2 of 3 selected, only row 1 ends
    // up selected.
    for (int row = 0; row < List1->Count(); ++row)
        List1->SetSelected(row, !List1->IsSelected(row));
}
