/*
 * Builds the shell list widget: one model shown by a details view and an icon view stacked on each
 * other with one shared selection, where only the view of the current style is visible and takes
 * focus. Navigation goes through the locator m_folder, whose OnChange runs FolderChanged; that
 * moves a linked tree or combo and refills unless m_folderChangeCount is raised. Columns, widths
 * and the sort key are set up from the folder's details or from default settings, with widths kept
 * across lists in one process-wide store. Change notifications from the watcher thread arrive as
 * posted events and wait on a single-shot timer before a refresh.
 */
#include "ShellList.h"

#include "ChangeHandlerThread.h"
#include "FileMasks.h"
#include "IdListContainers.h"
#include "ShellCombo.h"
#include "ShellControlUtils.h"
#include "ShellGuard.h"
#include "ShellListIconView.h"
#include "ShellListReader.h"
#include "ShellListView.h"
#include "ShellTree.h"
#include "UPTShConsts.h"
#include "UPTShellUtils.h"

#include "platform/Registry.h"
#include "platform/ShellFolder.h"
#include "platform/Volumes.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>

#include <numeric>

namespace {
// The type of the event the constructor posts to itself; event() starts the automatic fill when it
// arrives.
constexpr int PTM_AUTOFILL = 1127;

// Column widths shared by every shell list of the process, so that a new folder opens with
// the widths the user last gave the columns.
struct ColumnWidthStream
{
    // Whether widths holds widths saved by a list; set when a list's columns are replaced or the
    // list is destroyed.
    bool filled = false;
    std::vector<int> widths;
    QByteArray directoryCols; // the stored default widths seen at the last default setup
};

ColumnWidthStream& widthStream()
{
    static ColumnWidthStream stream;
    return stream;
}

// The default widths the user's settings may hold: up to eleven 16-bit words.
QByteArray readDirectoryCols()
{
    const auto value =
        RegistryStore::shared(RegistryRoot::CurrentUser)
            .value(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"),
                   QStringLiteral("DirectoryCols"));
    // Values longer than 22 bytes are ignored and the caller falls back to its built-in defaults.
    if (value && value->data.size() <= 22)
        return value->data;
    return {};
}

} // namespace

TPTCustomShellList::TPTCustomShellList(QWidget* parent)
    : QWidget(parent), m_model(new TPTShellListModel(this)), m_stack(new QStackedLayout(this)),
      m_details(new TPTShellListView), m_icons(new TPTShellListIconView(m_details))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_details->setModel(m_model);
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_details->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_details->header()->setStretchLastSection(false);
    m_details->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_icons->setModel(m_model);
    // Both views show one selection: the icon view takes the details view's selection model, and
    // its own, which setSelectionModel does not delete, is deleted here.
    QItemSelectionModel* own = m_icons->selectionModel();
    m_icons->setSelectionModel(m_details->selectionModel());
    delete own;
    m_icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_icons->setUniformItemSizes(true);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setWrapping(true);
    m_stack->addWidget(m_details);
    m_stack->addWidget(m_icons);
    // Focus and key input go to the view of the current style; SetViewStyle moves the proxy when
    // the style changes.
    setFocusProxy(m_details);

    // Both views draw through the details view's custom-draw stages.
    m_details->OnCustomDrawStage = [this](TPTCustomDraw& helper, const QModelIndex& index) {
        customDraw(helper, index);
    };
    // Keys and focus reach the view itself, clicks and the wheel its viewport, so the filter
    // watches both of each view and eventFilter tells them apart by the watched object.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    SetupDragDrop();
    connect(m_details->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPTCustomShellList::selectionChanged);
    connect(m_details->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([&] { ColumnClick(column); }); });
    connect(m_details->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) {
                const int column = m_details->header()->logicalIndexAt(point);
                if (column >= 0 && OnColumnRightClick)
                    OnColumnRightClick(this, column, point);
            });

    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this,
            [this] { Guarded([this] { refreshTimerFired(); }); });
    // Every change of the folder, from any caller, goes through FolderChanged.
    m_folder.OnChange = [this](TPTShellLocator&) {
        FolderChanged();
    };
    setupCommands();
    // The fill runs from the event loop after construction, so a folder or options set right after
    // the constructor already apply to it; event() skips it if the list was filled meanwhile.
    if (m_options & ptsloAutoFill)
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(PTM_AUTOFILL)));
}

TPTCustomShellList::~TPTCustomShellList()
{
    // With the count raised, a folder change during teardown no longer moves the linked tree or
    // combo or starts a fill.
    ++m_folderChangeCount;
    // No reading thread outlives the list or posts to it any more.
    m_reader.reset();
    m_droppedReaders.clear();
    // Widths are saved only once SetupColumns has built columns, so a list that never had columns
    // leaves the shared widths as they were.
    if (m_columnMode != 0) {
        ColumnWidthStream& stream = widthStream();
        stream.widths.clear();
        for (int i = 0; i < m_model->columnCount(); ++i)
            stream.widths.push_back(ColumnWidth(i));
        stream.filled = true;
    }
    m_changeThread.reset();
    // With no handler given, OnDeleteItem is not raised for the items cleared here.
    m_model->reset({}, {});
    ShellFree(m_folderIdList);
}

void TPTCustomShellList::SetOptions(TPTShellListOptions options)
{
    // The XOR keeps just the bits that differ, so only options that actually changed act: old
    // 0x0081 and new 0x0001 give 0x0080, dynamic refresh, and the watch stops.
    const TPTShellListOptions changed = TPTShellListOptions(m_options ^ options);
    m_options = options;
    if (changed & ptsloDynamicRefresh) {
        if (options & ptsloDynamicRefresh)
            WatchFolder();
        else
            StopWatching();
    }
    if (changed & (ptsloHideFoldersWhenLinkedToTree | ptsloShowHidden))
        RefreshList();
    if (changed & (ptsloOleDrag | ptsloOleDrop))
        ApplyDragDropOptions();
}

void TPTCustomShellList::SetFileFilter(const QString& filter)
{
    // Setting the same filter again refills nothing; an empty one still clears the masks.
    if (filter == m_fileFilter) {
        if (filter.isEmpty())
            m_masks.clear();
        return;
    }
    m_fileFilter = filter;
    // A changed filter rebuilds the masks and refills at once when AutoFill is on; otherwise the
    // items shown stay until the next fill.
    m_masks = FileMasks(filter);
    if (m_options & ptsloAutoFill)
        FillList();
}

void TPTCustomShellList::SetViewStyle(TViewStyle style)
{
    // Focus is read before switching, since the view being hidden may hold it; afterwards it goes
    // to the view now shown.
    const bool focused = HasListFocus();
    m_viewStyle = style;
    if (style == vsReport) {
        m_stack->setCurrentWidget(m_details);
        setFocusProxy(m_details);
    } else {
        // Large icons use a 96 by 64 grid; small icons and list use the items' own size, the list
        // flowing top to bottom in columns and small icons left to right.
        const bool large = style == vsIcon;
        m_icons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
        m_icons->setFlow(style == vsList ? QListView::TopToBottom : QListView::LeftToRight);
        m_icons->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
        m_icons->setGridSize(large ? QSize(96, 64) : QSize());
        m_icons->setMovement(QListView::Static);
        m_icons->setWrapping(true);
        m_stack->setCurrentWidget(m_icons);
        setFocusProxy(m_icons);
    }
    if (focused)
        CurrentView()->setFocus();
}

void TPTCustomShellList::SetGridLines(bool on)
{
    m_gridLines = on;
    // A tree view has no grid; alternating rows are the closest look.
    m_details->setAlternatingRowColors(on);
}

QAbstractItemView* TPTCustomShellList::CurrentView() const
{
    if (m_viewStyle == vsReport)
        return m_details;
    return m_icons;
}

bool TPTCustomShellList::HasListFocus() const
{
    return m_details->hasFocus() || m_icons->hasFocus();
}

int TPTCustomShellList::ColumnWidth(int column) const
{
    return m_details->header()->sectionSize(column);
}

void TPTCustomShellList::SetColumnWidth(int column, int width)
{
    m_details->header()->resizeSection(column, width);
}

void TPTCustomShellList::FolderChanged()
{
    // Only the outermost change links and fills: while the count is raised (inside this block, a
    // timer flush or the destructor) a change only raises OnFolderChanged, so a change caused by
    // moving the tree or combo here does not start a second fill.
    if (m_folderChangeCount == 0) {
        CounterRaise raise(m_folderChangeCount);
        if (m_tree)
            m_tree->SelectFolder(m_folder.IdList());
        else if (m_combo)
            m_combo->CurrentFolder().SetIdList(m_folder.IdList());
        FillList();
    }
    if (OnFolderChanged)
        OnFolderChanged(this);
}

void TPTCustomShellList::SetFolderFromNode(TPTShTreeData* node)
{
    if (node)
        m_folder.SetIdList(node->AbsIdList());
}

void TPTCustomShellList::SetupColumns()
{
    ColumnWidthStream& stream = widthStream();
    // Before the columns are replaced, the widths the user gave the current ones are saved to the
    // shared store.
    if (m_columnMode != 0 && m_model->columnCount() > 0) {
        stream.widths.clear();
        for (int i = 0; i < m_model->columnCount(); ++i)
            stream.widths.push_back(ColumnWidth(i));
        stream.filled = true;
    }
    std::vector<TPTShellListModel::Column> columns;
    std::vector<int> widths;
    bool fromStream = false;
    if (m_shellDetails) {
        DetailsInfo info;
        // Columns are asked for by index until the folder reports failure; each width is the
        // reported character width times seven, so 20 characters give 140.
        for (int i = 0; SUCCEEDED(m_shellDetails->GetDetailsOf(nullptr, i, info)); ++i) {
            columns.push_back({info.text, info.format});
            widths.push_back(info.charWidth * 7);
        }
        // Saved widths apply only to a folder with a file-system path.
        fromStream = !m_folder.Path().isEmpty() && stream.filled;
        m_columnMode = 1;
    } else {
        QByteArray data = readDirectoryCols();
        // Without stored settings the built-in widths are used; only the first four words become
        // widths, one for each of the four columns.
        const quint16 defaults[5] = {200, 60, 100, 120, 50};
        if (data.isEmpty())
            data = QByteArray(reinterpret_cast<const char*>(defaults), sizeof defaults);
        QByteArray words = data;
        // Shorter data is padded with zero bytes, so a missing word gives width 0; each width is a
        // little-endian word, bytes 0x2C and 0x01 giving 300.
        words.resize(22, '\0');
        for (int i = 0; i < 4; ++i)
            widths.push_back(quint8(words[2 * i]) | (quint8(words[2 * i + 1]) << 8));
        columns = {{LoadResString(ShConsts::sColumnName), LVCFMT_LEFT},
                   {LoadResString(ShConsts::sColumnSize), LVCFMT_RIGHT},
                   {LoadResString(ShConsts::sColumnType), LVCFMT_LEFT},
                   {LoadResString(ShConsts::sColumnModified), LVCFMT_LEFT}};
        // Saved widths apply only while the stored defaults equal those seen at the last default
        // setup; after those settings change, their own widths are used.
        fromStream = stream.filled && data == stream.directoryCols;
        stream.directoryCols = data;
        m_columnMode = 2;
    }
    m_model->setColumns(std::move(columns));
    if (fromStream)
        for (std::size_t i = 0; i < stream.widths.size() && i < widths.size(); ++i)
            widths[i] = stream.widths[i];
    for (std::size_t i = 0; i < widths.size(); ++i)
        SetColumnWidth(int(i), widths[i]);
    m_sortSet = false;
    // A sort key beyond the new columns falls back to the first column ascending: key -6 with four
    // columns becomes 1.
    const int key = std::abs(m_sortKey) > m_model->columnCount() ? 1 : m_sortKey;
    SetSort(key);
}

void TPTCustomShellList::SetSort(int key)
{
    // The key is the column plus one, negative for descending: -3 sorts column 2 descending, and 0
    // gives column -1, no header column, with the name order of SortOrder.
    m_details->SetSortColumn(std::abs(key) - 1);
    m_details->SetSortAscending(key >= 0);
    m_sortSet = true;
    // The header always shows the key, but the items are reordered only when the key changes.
    if (key != m_sortKey) {
        m_sortKey = key;
        Resort();
    }
}

std::vector<int> TPTCustomShellList::SortOrder(const TPTShellListModel::Items& items,
                                               const std::vector<int>* ranks)
{
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    const int key = m_sortKey;
    // Key 0 orders by OnCompare when it is set, else by display name; the stable sort keeps equal
    // items in their current order.
    if (key == 0) {
        const auto compare = [this](TPTShListData* a, TPTShListData* b) {
            int order = 0;
            if (OnCompare)
                OnCompare(this, a, b, order);
            else
                order = a->DisplayName().compare(b->DisplayName());
            return order;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return compare(items[std::size_t(a)].get(), items[std::size_t(b)].get()) < 0;
        });
        return order;
    }
    // Without a folder to rank them, the items keep their current order.
    if (!m_shellFolder)
        return order;
    // The folder ranks every item once; the sort compares ranks only.
    std::vector<int> computed;
    if (!ranks) {
        std::vector<PCItemIDList> ids;
        ids.reserve(items.size());
        for (const auto& item : items)
            ids.push_back(item->RelIdList());
        // Ranks are for column |key| - 1, one for each item in the order of items, so the
        // comparison below looks them up by item index.
        computed = m_shellFolder->RankIDs(std::abs(key) - 1, ids);
        ranks = &computed;
    }
    // Equal ranks keep item order in both directions, since only the comparison flips, not the
    // sort.
    const bool descending = key < 0;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int first = (*ranks)[std::size_t(a)];
        const int second = (*ranks)[std::size_t(b)];
        return descending ? first > second : first < second;
    });
    return order;
}

void TPTCustomShellList::Resort()
{
    m_model->reorder(SortOrder(m_model->items()));
}

void TPTCustomShellList::ColumnClick(int column)
{
    // Cleared so that a call of SetSort from OnColumnClick shows afterwards and the default
    // sorting is skipped.
    m_sortSet = false;
    if (OnColumnClick)
        OnColumnClick(this, column);
    if (m_sortSet)
        return;
    // A click on the sorted column reverses it and any other sorts ascending: with key 2 a click
    // on column 1 gives -2, and a second click gives 2.
    if (m_sortKey == column + 1)
        SetSort(-m_sortKey);
    else
        SetSort(column + 1);
}

void TPTCustomShellList::deleteNotice(int row, TPTShListData* data)
{
    if (OnDeleteItem)
        OnDeleteItem(this, row, data);
}

void TPTCustomShellList::customDraw(TPTCustomDraw& helper, const QModelIndex& index)
{
    // Stages of the whole view, and rows beyond the items, pass row -1 and no data.
    const int row = index.isValid() && index.row() < Count() ? index.row() : -1;
    TPTShListData* data = row >= 0 ? ItemData(row) : nullptr;
    if (OnCustomDrawShEx)
        OnCustomDrawShEx(this, helper, row, data);
    if (helper.Stage() == cdsItemPrePaint && OnCustomDrawSh)
        OnCustomDrawSh(this, helper, row, data);
}

// The list style lays its items out in columns: the wheel scrolls sideways, one step a
// notch, and only when there is somewhere to go.
bool TPTCustomShellList::scrollListStyle(QWheelEvent* event)
{
    QScrollBar* bar = m_icons->horizontalScrollBar();
    // A delta under one notch, like 60 from a fine-grained wheel, gives 0 and is left to the view;
    // 240 gives two notches and moves the bar left by two steps.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0 || bar->maximum() == bar->minimum())
        return false;
    bar->setValue(bar->value() - notches * bar->singleStep());
    return true;
}

void TPTCustomShellList::WatchFolder()
{
    // Changes waiting for the old folder are dropped with the timer, so none is applied to the new
    // one.
    m_refreshTimer.stop();
    forgetChanges();
    if (!m_changeThread)
        m_changeThread = std::make_unique<TChangeHandlerThread>(this, PTM_CHANGENOTIFY);
    else
        m_changeThread->RemoveAllWatches();
    const QString path = m_folder.Path();
    // With no file-system path nothing is watched and the slot stays -1, so WatchesFolder reports
    // false.
    m_watchSlot = -1;
    // Changes in place too: the items show sizes and times.
    if (!path.isEmpty())
        m_changeThread->AddWatch(path,
                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                     FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                     FILE_NOTIFY_CHANGE_LAST_WRITE,
                                 m_watchSlot, false);
}

void TPTCustomShellList::StopWatching()
{
    m_watchSlot = -1;
    if (m_changeThread)
        m_changeThread->RemoveAllWatches();
}

bool TPTCustomShellList::WatchesFolder()
{
    return m_changeThread && m_watchSlot >= 0 && m_changeThread->IsWatching(m_watchSlot);
}

void TPTCustomShellList::refreshTimerFired()
{
    m_refreshTimer.stop();
    {
        // The linked controls flush with the count raised, so a folder change they cause only
        // raises OnFolderChanged and does not refill this list.
        CounterRaise raise(m_folderChangeCount);
        if (m_tree)
            m_tree->FlushPending(false);
        if (m_combo)
            m_combo->FlushPending(false);
    }
    // A fill still reading keeps the changes: it refreshes them once its items are in.
    if (!m_reader)
        RefreshChanges();
}

void TPTCustomShellList::FlushPending(bool runLinked)
{
    if (runLinked) {
        if (m_combo)
            m_combo->FlushPending(false);
        if (m_tree)
            m_tree->FlushPending(false);
    }
    // A fill still reading is taken first, so a refresh waiting for its timer runs against the
    // complete items.
    if (m_reader)
        takeReading();
    if (m_refreshTimer.isActive())
        refreshTimerFired();
}

bool TPTCustomShellList::IsNetworkFolder()
{
    return GetDriveType(m_folder.Path()) == DriveType::Remote;
}

TPTShListData* TPTCustomShellList::SelectedData() const
{
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? nullptr : m_model->item(rows.first());
}

bool TPTCustomShellList::IsSelected(int row) const
{
    return m_details->selectionModel()->isRowSelected(row, {});
}

QList<int> TPTCustomShellList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_details->selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorted so that the first row is the topmost selected whatever the order of selecting;
    // SelectedData returns that row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TPTCustomShellList::SelectedCount() const
{
    int count = 0;
    // Rows are counted from the selection's ranges without building a list of indexes.
    for (const QItemSelectionRange& range : m_details->selectionModel()->selection())
        count += range.height();
    return count;
}

void TPTCustomShellList::SetSelected(int row, bool selected)
{
    m_details->selectionModel()->select(
        m_model->index(row, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

int TPTCustomShellList::FocusedRow() const
{
    return m_details->selectionModel()->currentIndex().row();
}

void TPTCustomShellList::SelectAll()
{
    if (m_model->count() == 0)
        return;
    m_details->selectionModel()->select(
        QItemSelection(m_model->index(0, 0), m_model->index(m_model->count() - 1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TPTCustomShellList::selectionChanged(const QItemSelection& selected,
                                          const QItemSelection& deselected)
{
    if (!OnSelectItem)
        return;
    const int count = m_model->count();
    // Rows at or beyond the current count have no item and are skipped.
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom() && row < count; ++row)
            OnSelectItem(this, row, false);
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom() && row < count; ++row)
            OnSelectItem(this, row, true);
}

void TPTCustomShellList::enterFolder(PCItemIDList absIdList)
{
    if (m_options & ptsloDontChangeFolder)
        return;
    // The items go first, and with them the list the caller passed: keep a copy.
    IdListPtr target(CopyIdList(nullptr, absIdList));
    m_model->reset({}, [this](int row, TPTShListData* data) { deleteNotice(row, data); });
    // With a tree or combo linked, the folder is set on it rather than on the list's own locator.
    if (m_tree)
        m_tree->CurrentFolder().SetIdList(target.get());
    else if (m_combo)
        m_combo->CurrentFolder().SetIdList(target.get());
    else
        m_folder.SetIdList(target.get());
}

void TPTCustomShellList::OpenItem(int row)
{
    // Pending moves, fills and refreshes run first, so the row refers to the items as they are
    // now.
    FlushPending(true);
    if (row < 0 || row >= m_model->count())
        return;
    WaitCursor wait;
    TPTShListData* data = m_model->item(row);
    // Only the folder attribute is asked for; a folder, or a link to a directory whose path gives
    // an id list, is entered instead of opened.
    std::uint32_t attributes = SFGAO::FOLDER;
    PCItemIDList item = data->RelIdList();
    if (SUCCEEDED(m_shellFolder->GetAttributesOf(1, &item, attributes)) &&
        (attributes & SFGAO::FOLDER)) {
        enterFolder(data->AbsIdList());
        return;
    }
    if (data->IsLink()) {
        TLinkData link;
        if (SUCCEEDED(GetLinkData(data->Path(), link, false)) && link.FindData.isDirectory) {
            IdListPtr target(PathToIdList(link.Path));
            if (target) {
                enterFolder(target.get());
                return;
            }
        }
    }
    // OnDblClickOpen can take over; otherwise the item's default shell command runs.
    bool handled = false;
    if (OnDblClickOpen)
        OnDblClickOpen(this, handled);
    if (!handled)
        runDefaultCommand({data->RelIdList()});
}

void TPTCustomShellList::OpenSelected()
{
    FlushPending(true);
    const QList<int> rows = SelectedRows();
    // With one row selected this opens it like OpenItem, entering folders; with several,
    // OnDblClickOpen or the default command gets all of them, folders included.
    if (rows.size() < 2) {
        if (!rows.isEmpty())
            OpenItem(rows.first());
        return;
    }
    bool handled = false;
    if (OnDblClickOpen)
        OnDblClickOpen(this, handled);
    if (!handled)
        runDefaultCommand(selectedRelIdLists());
}

void TPTCustomShellList::GoUp(int levels)
{
    if (m_options & ptsloDontChangeFolder)
        return;
    if (m_tree) {
        m_tree->GoUp(levels);
    } else if (m_combo) {
        m_combo->GoUp(levels);
    } else if (IdListCount(m_folder.IdList()) >= 1) {
        TPTIdListArray ids(m_folder.IdList());
        if (PCItemIDList ancestor = ids.Ancestor(levels))
            m_folder.SetIdList(ancestor);
    }
}

bool TPTCustomShellList::handleKey(QKeyEvent* event)
{
    // Keys the name editor passes on belong to the editing, not to the list.
    if (m_editing)
        return true;
    if (!(m_options & ptsloDefaultKeyHandling))
        return false;
    const int key = event->key();
    // The keypad flag is dropped so the keypad Enter opens like Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        OpenSelected();
        return true;
    }
    if (key == Qt::Key_Backspace && modifiers == Qt::NoModifier) {
        GoUp(1);
        return true;
    }
    // Refresh and Select All compare with the default keys table, and a zero shortcut matches
    // neither; every other key goes on to the shell verb keys.
    const quint16 shortcut = ShortCutFromKeyEvent(*event);
    const TPTShellControlDefKeyRec* keys = DefaultKeys();
    if (shortcut && shortcut == keys[dkRefresh].shortcut) {
        FillList();
        return true;
    }
    if (shortcut && shortcut == keys[dkSelectAll].shortcut) {
        SelectAll();
        return true;
    }
    return handleVerbKey(event);
}

bool TPTCustomShellList::eventFilter(QObject* watched, QEvent* event)
{
    bool consumed = false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Only the view of the current style handles keys, double clicks and focus; events of the
        // hidden view pass through.
        if (watched == CurrentView())
            Guarded([&] { consumed = handleKey(static_cast<QKeyEvent*>(event)); });
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == CurrentView()->viewport() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Guarded([this] { OpenSelected(); });
            consumed = true;
        }
        break;
    case QEvent::Wheel:
        if (m_viewStyle == vsList && watched == m_icons->viewport())
            consumed = scrollListStyle(static_cast<QWheelEvent*>(event));
        break;
    case QEvent::FocusIn:
        // m_hadFocus makes OnEnter and OnExit come once for each gain and each loss of focus.
        if (watched == CurrentView() && !m_hadFocus) {
            m_hadFocus = true;
            if (OnEnter)
                OnEnter(this);
        }
        break;
    case QEvent::FocusOut:
        if (watched == CurrentView() && m_hadFocus) {
            m_hadFocus = false;
            if (OnExit)
                OnExit(this);
        }
        break;
    default:
        break;
    }
    // Events not consumed here go on to the watched view.
    return consumed || QWidget::eventFilter(watched, event);
}

bool TPTCustomShellList::event(QEvent* event)
{
    if (event->type() == QEvent::Type(PTM_CHANGENOTIFY)) {
        // A notification that arrives while m_ignoreNextNotification is set is swallowed whole,
        // without noting its changes or starting the timer.
        if (m_ignoreNextNotification) {
            m_ignoreNextNotification = false;
        } else {
            const auto& change = *static_cast<ChangeNotifyEvent*>(event);
            // Example: with the list focused, a file written in bursts 100 ms apart is refreshed
            // 400 ms after the first burst, while any other change restarts the timer and puts the
            // refresh off again.
            noteChanges(change);
            // A file being written reports change after change: those join a waiting refresh
            // instead of putting it off for as long as the writing goes on.
            if (!change.contentsOnly() || !m_refreshTimer.isActive())
                m_refreshTimer.start(HasListFocus() ? FocusedRefreshMs : UnfocusedRefreshMs);
        }
        return true;
    }
    if (event->type() == QEvent::Type(PTM_AUTOFILL)) {
        // The fill runs only if AutoFill is still on and no folder or items have been loaded since
        // the event was posted.
        if ((m_options & ptsloAutoFill) && m_model->count() == 0 && !m_shellFolder)
            Guarded([this] { FillList(); });
        return true;
    }
    return QWidget::event(event);
}
