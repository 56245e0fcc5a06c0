#pragma once

#include "PTCustomTreeView.h"
#include "ShellLocator.h"
#include "ShellTreeModel.h"

#include "platform/ContextMenu.h"
#include "platform/ShellTypes.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class ShellFolder;
class TChangeHandlerThread;
class TPTCustomShellCombo;
class TPTCustomShellList;
class TRightDragFilter;
class TShellDragDrop;

// Options of the shell tree (bit n is the n-th name).
enum TPTShellTreeOption : quint16 {
    ptstoAutoFill = 1 << 0,
    ptstoVirtualFolders = 1 << 1,
    ptstoDesignInteractive = 1 << 2,
    ptstoDefaultKeyHandling = 1 << 3,
    ptstoContextMenus = 1 << 4,
    ptstoDynamicRefresh = 1 << 5,
    ptstoIncludeNonFolders = 1 << 6,
    ptstoOleDrag = 1 << 7,
    ptstoOleDrop = 1 << 8,
    ptstoShowHidden = 1 << 9,
};
using TPTShellTreeOptions = quint16;
constexpr TPTShellTreeOptions DefaultShellTreeOptions = 0x3BB;

// The folders below a base folder, created as nodes are expanded. The tree keeps a current
// folder, selects it when it changes, and passes its selection on to a linked list and combo
// (keyboard selections only once they rest). It re-synchronises with the disk through
// watches of the drives' expanded folders, keeping the expansion and the selection.
class TPTCustomShellTree : public TPTCustomTreeView
{
    Q_OBJECT
public:
    static constexpr int KeyboardRestMs = 500;
    static constexpr int FocusedRefreshMs = 400;
    static constexpr int UnfocusedRefreshMs = 2000;

    explicit TPTCustomShellTree(QWidget* parent = nullptr);
    ~TPTCustomShellTree() override;

    TPTShellLocator& BaseFolder() { return m_baseFolder; }
    TPTShellLocator& CurrentFolder() { return m_currentFolder; }
    TPTShellTreeOptions Options() const { return m_options; }
    void SetOptions(TPTShellTreeOptions options);

    void FillTree();
    void RefreshTree();
    void SelectFolder(PCItemIDList absIdList);
    void SetCurrentPath(const QString& path);
    void AssignCurrentFolder(TPTShellLocator& locator);
    QString SelectedPath();
    TPTShTreeData* NodeData(const QModelIndex& node) const;
    QModelIndex RootNode() const;
    QModelIndex SelectedNode() const;
    void GoUp(int levels);
    // Creates a new folder in the selected one and starts renaming it in place.
    bool NewFolder();
    // Runs a shell verb on a node, then refreshes; S_FALSE for the root, which has none.
    HRESULT InvokeNodeCommand(const QModelIndex& node, const QString& verb, bool shift = false);
    // The shell menu of a node at a viewport point; false when the node has none.
    bool ShowNodeContextMenu(const QModelIndex& node, QPoint viewportPos);
    // Starts renaming a node in place; false when it may not be renamed.
    bool EditNode(const QModelIndex& node);
    bool IsEditing() const { return m_editing; }
    void FlushPending(bool runLinked);
    // Expands a node, enumerating its children first when needed.
    void ExpandNode(const QModelIndex& node);
    TPTShellTreeModel* Model() const { return m_model; }

    TPTCustomShellList* ShellList() const { return m_list; }
    void SetShellList(TPTCustomShellList* list);
    TPTCustomShellCombo* ShellCombo() const { return m_combo; }
    void setLinkedCombo(TPTCustomShellCombo* combo) { m_combo = combo; }

    using Notify = std::function<void(TPTCustomShellTree*)>;
    Notify OnFillStart;
    Notify OnFillComplete;
    Notify OnEnter;
    std::function<void(TPTCustomShellTree*, const QModelIndex& node)> OnChange;
    std::function<void(TPTCustomShellTree*, ShellFolder* parent, PCItemIDList parentAbsIdList,
                       PCItemIDList itemRelIdList, std::uint32_t attributes, bool& allow)>
        OnAddItem;
    std::function<void(TPTCustomShellTree*, TPTShTreeNode*)> OnInsertItem;
    std::function<void(TPTCustomShellTree*, TPTShTreeNode*, TPTShTreeData*)> OnDeleteItem;
    // Custom drawing with the node's data (an invalid node and no data at the stages of the
    // whole control): Ex at every stage, the other at the item pre-paint stage only.
    using CustomDrawEvent = std::function<void(TPTCustomShellTree*, TPTCustomDraw& aCD,
                                               const QModelIndex& aNode, TPTShTreeData* aData)>;
    CustomDrawEvent OnCustomDrawShEx;
    CustomDrawEvent OnCustomDrawSh;
    // May change the text of an in-place rename before it is applied.
    std::function<void(TPTCustomShellTree*, const QModelIndex& node, QString& text)> OnEdited;
    // The help text of the highlighted shell menu command (empty for others).
    std::function<void(TPTCustomShellTree*, const QString& hint)> OnPopupHint;

protected:
    virtual bool DoAddItem(ShellFolder* folder, PCItemIDList parentAbsIdList,
                           std::uint32_t attributes, PCItemIDList relIdList);
    virtual void FillNode(const std::shared_ptr<ShellFolder>& folder, TPTShTreeNode* node);
    virtual void PopulateNode(TPTShTreeNode* node);

    void DoNodeContextMenu(const QModelIndex& node, QPoint& pos, QMenu*& menu) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void CustomDraw(TPTCustomDraw& helper, const QModelIndex& index) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum TimerTag { tagNone = 0, tagPassOn = 1, tagRefresh = 2 };

    HRESULT AddNode(ShellFolder* folder, PCItemIDList relIdList, TPTShTreeNode* parent,
                    PCItemIDList parentAbsIdList);
    void SortChildren(TPTShTreeNode* node);
    TPTShTreeNode* FindChildNode(TPTShTreeNode* node, PCItemIDList id);
    void refreshNode(TPTShTreeNode* node, TPTShTreeNode*& remembered);
    void passOn(const QModelIndex& node);
    void timerFired();
    void currentFolderChanged();
    void WatchDrives();
    void updateWatchedFolders();
    void selectNode(TPTShTreeNode* node);
    void showOpenImage(const QModelIndex& node);
    // In ShellTreeCommands.cpp: verbs, shell menus and renaming.
    void setupCommands();
    bool handleVerbKey(QKeyEvent* event);
    InvokeCommandInfo commandInfo(bool shift);
    void renameNode(TPTShTreeNode* node, const QString& text);
    // Drag and drop: drags of a node, drops of files onto the node under the point.
    void SetupDragDrop();
    void ApplyDragDropOptions();
    void BeginOleDrag(const QModelIndex& node, Qt::MouseButton button);

    TShellDragDrop* m_dragDrop = nullptr;
    TRightDragFilter* m_rightDrag = nullptr;

    TPTShellTreeModel* m_model;
    TPTShellLocator m_baseFolder;
    TPTShellLocator m_currentFolder;
    QTimer m_timer;
    TimerTag m_timerTag = tagNone;
    TPTCustomShellList* m_list = nullptr;
    TPTCustomShellCombo* m_combo = nullptr;
    TPTShellTreeOptions m_options = DefaultShellTreeOptions;
    bool m_immediate = false;
    int m_changeCount = 0;
    bool m_ignoreNextNotification = false;
    std::unique_ptr<TChangeHandlerThread> m_changeThread;
    std::map<QString, int> m_driveSlots; // drive root -> watch slot
    bool m_editing = false;              // a node's name is being edited in place
};

// The published shell tree.
class TPTShellTree : public TPTCustomShellTree
{
    Q_OBJECT
public:
    using TPTCustomShellTree::TPTCustomShellTree;
};
