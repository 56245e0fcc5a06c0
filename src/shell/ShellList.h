#pragma once

#include "ShellDragDrop.h"
#include "ShellListData.h"
#include "ShellListModel.h"
#include "ShellLocator.h"

#include "platform/ContextMenu.h"

#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QItemSelection;
class QListView;
class QStackedLayout;
class QWheelEvent;
class ChangeNotifyEvent;
class ShellFolder;
class ShellDetails;
class TChangeHandlerThread;
class TShellListReader;
struct TShellListBatch;
class TPTCustomDraw;
class TPTCustomListView;
class TPTShellListView;
class TRightDragFilter;
class TPTCustomShellCombo;
class TPTCustomShellTree;
class TPTShTreeData;

// Options of the shell list (bit n is the n-th name).
enum TPTShellListOption : quint16 {
    ptsloAutoFill = 1 << 0,
    ptsloNonFilesystemAncestors = 1 << 1,
    ptsloDesignInteractive = 1 << 2,
    ptsloDefaultKeyHandling = 1 << 3,
    ptsloContextMenus = 1 << 4,
    ptsloDontChangeFolder = 1 << 5,
    ptsloDontGoBelowBase = 1 << 6,
    ptsloDynamicRefresh = 1 << 7,
    ptsloHideFoldersWhenLinkedToTree = 1 << 8,
    ptsloOleDrag = 1 << 9,
    ptsloOleDrop = 1 << 10,
    ptsloFolderContextMenu = 1 << 11,
    ptsloShowHidden = 1 << 12,
};
using TPTShellListOptions = quint16;
constexpr TPTShellListOptions DefaultShellListOptions = 0x1E9B;

// The contents of one shell folder in four view styles over one model: large icons, small
// icons and list in a QListView, details in the list view base (sort arrow header, context
// menu routing); both views share the model and the selection, and the one not in use is
// hidden. It fills itself from the namespace (a large folder is read on a thread of its own
// and its items come in from the event loop), sorts by any column through the folder's own
// order, filters files by masks, and follows the disk through change notification. Linked
// to a tree or a combo, it shows their folder.
class TPTCustomShellList : public QWidget
{
    Q_OBJECT
public:
    enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
    static constexpr int FocusedRefreshMs = 400;
    static constexpr int UnfocusedRefreshMs = 2000;
    // How long FillList reads a file-system folder (processor time; four times as long by
    // the clock at most) before it leaves the rest to a thread of its own and returns; the
    // items then come in from the event loop.
    static constexpr int FillBudgetMs = 40;
    // Sets that time for every list (0: no item is read before FillList returns).
    static void SetFillBudgetMs(int ms);

    explicit TPTCustomShellList(QWidget* parent = nullptr);
    ~TPTCustomShellList() override;

    TPTShellLocator& Folder() { return m_folder; }
    TPTShellListOptions Options() const { return m_options; }
    void SetOptions(TPTShellListOptions options);
    const QString& FileFilter() const { return m_fileFilter; }
    void SetFileFilter(const QString& filter);
    int SortKey() const { return m_sortKey; }
    void SetSort(int key);
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle style);
    bool GridLines() const { return m_gridLines; }
    void SetGridLines(bool on);

    // Shows the folder's items: before returning when the folder reads quickly; else
    // OnFillStart comes at once and the items and OnFillComplete later, from the event loop,
    // unless another fill or the list's end comes first.
    void FillList();
    // Whether a fill is still reading its folder.
    bool IsFilling() const { return bool(m_reader); }
    // Compares the whole folder with the items shown.
    void RefreshList();
    // Whether a change notification is waiting for the refresh timer.
    bool RefreshPending() const { return m_refreshTimer.isActive(); }
    // Whether the list follows its folder on the disk, every kind of change reported from
    // now on (the watch is completed after the fill, away from the UI thread).
    bool WatchesFolder();
    void OpenItem(int row);
    void OpenSelected();
    void GoUp(int levels);
    void SelectAll();
    // Runs what is waiting: with runLinked the tree's and the combo's pending moves, then a
    // fill still reading (waiting for it) and a refresh waiting for its timer.
    void FlushPending(bool runLinked);
    bool IsNetworkFolder();
    // Shell verbs on the selected items and on the shown folder itself; E_FAIL when there
    // is nothing to run them on.
    HRESULT InvokeSelectionCommand(const QString& verb, bool shift = false);
    HRESULT InvokeFolderCommand(const QString& verb);
    // The shell menu of the selection at a point of the current view; false with nothing
    // selected.
    bool ShowSelectionContextMenu(QPoint viewportPos);
    // Starts renaming an item in place; false when it may not be renamed.
    bool EditItem(int row);
    bool IsEditing() const { return m_editing; }
    // Called by the linked tree with its selected node's data.
    void SetFolderFromNode(TPTShTreeData* node);

    int Count() const { return m_model->count(); }
    TPTShListData* ItemData(int index) const { return m_model->item(index); }
    TPTShListData* SelectedData() const;
    bool IsSelected(int row) const;
    QList<int> SelectedRows() const;
    int SelectedCount() const;
    void SetSelected(int row, bool selected);
    int FocusedRow() const;

    ShellFolder* GetShellFolder() const { return m_shellFolder.get(); }
    PCItemIDList FolderIdList() const { return m_folderIdList; }
    TPTShellListModel* Model() const { return m_model; }
    QAbstractItemView* CurrentView() const;
    TPTCustomListView* DetailsView() const;
    QListView* IconView() const { return m_icons; }
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    bool HasListFocus() const;

    // Links, set by the tree and the combo (the list never links itself).
    TPTCustomShellTree* ShellTree() const { return m_tree; }
    TPTCustomShellCombo* ShellCombo() const { return m_combo; }
    void setLinkedTree(TPTCustomShellTree* tree) { m_tree = tree; }
    void setLinkedCombo(TPTCustomShellCombo* combo) { m_combo = combo; }

    using Notify = std::function<void(TPTCustomShellList*)>;
    Notify OnFillStart;
    Notify OnFillComplete;
    Notify OnFolderChanged;
    Notify OnEnter;
    Notify OnExit;
    std::function<void(TPTCustomShellList*, ShellFolder* parent, PCItemIDList parentAbsIdList,
                       PCItemIDList itemRelIdList, std::uint32_t attributes, bool& allow)>
        OnAddItem;
    std::function<void(TPTCustomShellList*, int row, TPTShListData*)> OnDeleteItem;
    std::function<void(TPTCustomShellList*, bool& handled)> OnDblClickOpen;
    // May change the text of an in-place rename before it is applied.
    std::function<void(TPTCustomShellList*, int row, QString& text)> OnEdited;
    // The help text of the highlighted shell menu command (empty for others).
    std::function<void(TPTCustomShellList*, const QString& hint)> OnPopupHint;
    std::function<void(TPTCustomShellList*, TPTShListData*, TPTShListData*, int& compare)>
        OnCompare;
    std::function<void(TPTCustomShellList*, int row, bool selected)> OnSelectItem;
    // Left click on a header before the list sorts; a handler that calls SetSort takes over.
    std::function<void(TPTCustomShellList*, int column)> OnColumnClick;
    std::function<void(TPTCustomShellList*, int column, const QPoint& point)> OnColumnRightClick;
    // Custom drawing with the item's data (row -1 and no data at the stages of the whole
    // view): Ex at every stage, the other at the item pre-paint stage only. In the details
    // style the item stages run once for each cell of the row.
    using CustomDrawEvent = std::function<void(TPTCustomShellList*, TPTCustomDraw& aCD, int aRow,
                                               TPTShListData* aData)>;
    CustomDrawEvent OnCustomDrawShEx;
    CustomDrawEvent OnCustomDrawSh;

protected:
    virtual bool DoAddItem(ShellFolder* folder, PCItemIDList parentAbsIdList,
                           std::uint32_t attributes, PCItemIDList relIdList);
    virtual void EnumerateFolder(const std::shared_ptr<ShellFolder>& folder,
                                 PCItemIDList absIdList);
    virtual void BeforeFill();
    virtual bool MatchesFilter(const QString& name, std::uint32_t attributes);
    virtual void AfterFill();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FolderChanged();
    bool AcceptItem(PCItemIDList parentAbsIdList, PCItemIDList relIdList,
                    std::uint32_t& attributes);
    // AcceptItem with the attributes known already.
    bool AcceptListed(PCItemIDList parentAbsIdList, PCItemIDList relIdList,
                      std::uint32_t attributes);
    // The end of every fill: accepts, makes and orders the items read, shows them, and
    // raises OnFillComplete.
    void addBatch(TShellListBatch batch);
    // A fill's reading that went on in the background: its end arrived; the fill takes it.
    void readingArrived(quint64 generation);
    void takeReading();
    // Drops the fill still reading, if any (a newer fill or the list's end).
    void dropReading();
    void pruneDroppedReaders();
    void SetupColumns();
    void WatchFolder();
    void StopWatching();
    // The order of items by the sort key: indexes into `items`, first to last.
    // `ranks`, when given, are the folder's ranks of the items by the sort key's column.
    std::vector<int> SortOrder(const TPTShellListModel::Items& items,
                               const std::vector<int>* ranks = nullptr);
    void Resort();
    void ColumnClick(int column);
    void refreshTimerFired();
    // Refreshes the names the notifications reported, or the whole folder when they are
    // not known.
    void RefreshChanges();
    void noteChanges(const ChangeNotifyEvent& event);
    void forgetChanges();
    std::uint32_t EnumFlags() const;
    // The end of every refresh: drops rows `gone`, gives rows `changed` their item's new id
    // (dropping those no longer accepted) and adds the accepted ones of `fresh`.
    void applyRefresh(std::vector<int> gone,
                      const std::vector<std::pair<int, PItemIDList>>& changed,
                      const std::vector<PItemIDList>& fresh);
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    bool handleKey(QKeyEvent* event);
    void deleteNotice(int row, TPTShListData* data);
    void customDraw(TPTCustomDraw& helper, const QModelIndex& index);
    bool scrollListStyle(QWheelEvent* event);
    void enterFolder(PCItemIDList absIdList);
    // In ShellListCommands.cpp: verbs, shell menus, default command and renaming.
    void setupCommands();
    bool handleVerbKey(QKeyEvent* event);
    std::vector<PCItemIDList> selectedRelIdLists() const;
    InvokeCommandInfo commandInfo(bool shift);
    void runDefaultCommand(const std::vector<PCItemIDList>& items);
    void renameItem(int row, const QString& text);

    // Drag and drop of both views (drags of the selection, drops of files).
    void SetupDragDrop();
    void ApplyDragDropOptions();
    void BeginOleDrag(TShellDragDrop* dragDrop, Qt::MouseButton button);
    TShellDropTarget DropTargetAt(QAbstractItemView* view, const QPoint& point, bool fromSelf,
                                  bool rightButton);

    TPTShellListModel* m_model;
    QStackedLayout* m_stack;
    TPTShellListView* m_details;
    TPTShellIconView* m_icons;
    TShellDragDrop* m_detailsDrop = nullptr;
    TShellDragDrop* m_iconsDrop = nullptr;
    TRightDragFilter* m_detailsRightDrag = nullptr;
    TRightDragFilter* m_iconsRightDrag = nullptr;
    TViewStyle m_viewStyle = vsReport;
    bool m_gridLines = false;

    TPTShellLocator m_folder;
    std::shared_ptr<ShellFolder> m_shellFolder;
    PItemIDList m_folderIdList = nullptr;
    ShellDetails* m_shellDetails = nullptr;
    int m_columnMode = 0;
    TPTShellListOptions m_options = DefaultShellListOptions;
    QString m_fileFilter;
    QList<QRegularExpression> m_masks;
    bool m_filtering = false; // the masks apply during this fill or refresh
    QTimer m_refreshTimer;
    TPTCustomShellTree* m_tree = nullptr;
    TPTCustomShellCombo* m_combo = nullptr;
    int m_sortKey = 1;
    int m_folderChangeCount = 0;
    bool m_ignoreNextNotification = false;
    std::unique_ptr<TChangeHandlerThread> m_changeThread;
    int m_watchSlot = -1;
    // Names reported since the refresh timer started; a rescan is needed instead when some
    // change came without its name.
    std::vector<QByteArray> m_changedNames;
    bool m_rescanNeeded = false;
    bool m_sortSet = false;
    bool m_hadFocus = false;
    bool m_editing = false; // an item's name is being edited in place
    // The reading of a fill that completes from the event loop, and its number (arrivals
    // of older readings are ignored); dropped readings until their threads have ended.
    std::unique_ptr<TShellListReader> m_reader;
    quint64 m_readerGeneration = 0;
    std::vector<std::unique_ptr<TShellListReader>> m_droppedReaders;
    static int s_fillBudgetMs;
};

// The published shell list.
class TPTShellList : public TPTCustomShellList
{
    Q_OBJECT
public:
    using TPTCustomShellList::TPTCustomShellList;
};
