// The shell list's fill. A folder that reads within a short budget is shown before FillList
// returns; a larger one is read on, and ranked for the sort, on a thread of its own, and its
// items come in from the event loop, so that the window keeps answering meanwhile. The
// items are accepted (filters and OnAddItem), made and ordered on the interface thread.

#include "FileMasks.h"
#include "ShellErrors.h"
#include "ShellGuard.h"
#include "ShellList.h"
#include "ShellListReader.h"
#include "ShellListView.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"
#include "platform/SilentAbort.h"

#include <QItemSelectionModel>

#include <algorithm>

int TPTCustomShellList::s_fillBudgetMs = TPTCustomShellList::FillBudgetMs;

void TPTCustomShellList::SetFillBudgetMs(int ms)
{
    s_fillBudgetMs = std::max(ms, 0);
}

void TPTCustomShellList::FillList()
{
    WaitCursor wait;
    dropReading();
    m_model->reset({}, [this](int row, TPTShListData* data) { deleteNotice(row, data); });
    std::shared_ptr<ShellFolder> folder;
    const HRESULT hr = ::GetShellFolder(m_folder.IdList(), folder);
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    // Watched before the reading starts: a change made while a large folder is read is
    // reported, whether or not the reading has passed the item already.
    if (m_options & ptsloDynamicRefresh)
        WatchFolder();
    EnumerateFolder(folder, m_folder.IdList());
}

void TPTCustomShellList::EnumerateFolder(const std::shared_ptr<ShellFolder>& folder,
                                         PCItemIDList absIdList)
{
    if (OnFillStart)
        OnFillStart(this);
    PItemIDList previous = m_folderIdList;
    m_folderIdList = CopyIdList(nullptr, absIdList);
    ShellFree(previous);
    m_shellFolder = folder;
    m_shellDetails = folder->details();
    SetupColumns();

    std::shared_ptr<ShellFolder> own = TShellListReader::ThreadableCopy(*folder);
    auto reader = std::make_unique<TShellListReader>(own ? own : folder, EnumFlags(),
                                                     m_sortKey == 0 ? -1 : std::abs(m_sortKey) - 1);
    if (reader->Read(own ? std::chrono::milliseconds(s_fillBudgetMs)
                         : std::chrono::milliseconds(-1))) {
        addBatch(reader->Take());
        return;
    }
    m_reader = std::move(reader);
    m_reader->ContinueInBackground(
        this, [this, generation = ++m_readerGeneration] { readingArrived(generation); });
    setCursor(Qt::BusyCursor);
}

void TPTCustomShellList::readingArrived(quint64 generation)
{
    pruneDroppedReaders();
    if (m_reader && generation == m_readerGeneration)
        Guarded([this] { takeReading(); });
}

void TPTCustomShellList::takeReading()
{
    std::unique_ptr<TShellListReader> reader = std::move(m_reader);
    reader->Wait();
    TShellListBatch batch = reader->Take();
    reader.reset();
    unsetCursor();
    // A change reported while the folder was read may have come after the reading passed
    // its item: the refresh that was held back meanwhile runs now.
    if ((m_rescanNeeded || !m_changedNames.empty()) && !m_refreshTimer.isActive())
        m_refreshTimer.start(HasListFocus() ? FocusedRefreshMs : UnfocusedRefreshMs);
    addBatch(std::move(batch));
}

void TPTCustomShellList::dropReading()
{
    pruneDroppedReaders();
    if (!m_reader)
        return;
    // Its thread may be in a slow read: it stops at its next item and is joined once ended,
    // so that leaving a folder never waits for it.
    m_reader->Cancel();
    m_droppedReaders.push_back(std::move(m_reader));
    unsetCursor();
}

void TPTCustomShellList::pruneDroppedReaders()
{
    std::erase_if(m_droppedReaders, [](const std::unique_ptr<TShellListReader>& reader) {
        return reader->Finished();
    });
}

void TPTCustomShellList::addBatch(TShellListBatch batch)
{
    if (FAILED(batch.openResult)) {
        if (OnFillComplete)
            OnFillComplete(this);
        Abort();
    }
    // Ranks of the whole folder order any part of it as the part's own ranks would.
    const bool ranked = m_sortKey != 0 && batch.rankedColumn == std::abs(m_sortKey) - 1;
    TPTShellListModel::Items accepted;
    std::vector<int> ranks;
    accepted.reserve(batch.items.size());
    BeforeFill();
    for (std::size_t i = 0; i < batch.items.size(); ++i) {
        if (!AcceptListed(m_folderIdList, batch.items[i].get(), batch.attributes[i]))
            continue;
        accepted.push_back(
            std::make_unique<TPTShListData>(this, batch.items[i].release(), batch.attributes[i]));
        if (ranked)
            ranks.push_back(batch.ranks[i]);
    }
    AfterFill();
    // Sorted before the view sees them: nothing to move afterwards.
    const std::vector<int> order = SortOrder(accepted, ranked ? &ranks : nullptr);
    m_model->reset(std::move(accepted), {}, order);
    if (m_model->count() > 0)
        m_details->selectionModel()->setCurrentIndex(m_model->index(0, 0),
                                                     QItemSelectionModel::NoUpdate);
    if (OnFillComplete)
        OnFillComplete(this);
    if (batch.endResult != S_FALSE)
        throw EShellError(SysErrorMessage(batch.endResult));
}

bool TPTCustomShellList::AcceptItem(PCItemIDList parentAbsIdList, PCItemIDList relIdList,
                                    std::uint32_t& attributes)
{
    attributes = ListedItemAttributes;
    m_shellFolder->GetAttributesOf(1, &relIdList, attributes);
    return AcceptListed(parentAbsIdList, relIdList, attributes);
}

bool TPTCustomShellList::AcceptListed(PCItemIDList parentAbsIdList, PCItemIDList relIdList,
                                      std::uint32_t attributes)
{
    if (!(m_options & ptsloNonFilesystemAncestors) &&
        !(attributes & (SFGAO::FILESYSTEM | SFGAO::FILESYSANCESTOR)))
        return false;
    if ((m_options & ptsloHideFoldersWhenLinkedToTree) && m_tree && (attributes & SFGAO::FOLDER) &&
        (attributes & SFGAO::FILESYSTEM) && !(attributes & SFGAO::FILESYSANCESTOR))
        return false;
    return DoAddItem(m_shellFolder.get(), parentAbsIdList, attributes, relIdList);
}

bool TPTCustomShellList::DoAddItem(ShellFolder* folder, PCItemIDList parentAbsIdList,
                                   std::uint32_t attributes, PCItemIDList relIdList)
{
    bool allow = true;
    if (m_filtering && !(attributes & SFGAO::FOLDER)) {
        const QString parsing = GetDisplayName(folder, relIdList, dnForParsing);
        allow = MatchesFilter(parsing.mid(parsing.lastIndexOf(QLatin1Char('/')) + 1), attributes);
    }
    if (allow && OnAddItem)
        OnAddItem(this, folder, parentAbsIdList, relIdList, attributes, allow);
    return allow;
}

// The masks are matched against each name directly rather than collected from one directory
// search per mask first: the same names pass, with one pass over the folder instead of many.
void TPTCustomShellList::BeforeFill()
{
    m_filtering = !m_folder.Path().isEmpty() && !m_fileFilter.isEmpty() &&
                  m_fileFilter != QLatin1String("*") && m_fileFilter != QLatin1String("*.*");
}

bool TPTCustomShellList::MatchesFilter(const QString& name, std::uint32_t attributes)
{
    if (attributes & SFGAO::FOLDER)
        return true;
    return MatchesAnyMask(name, m_masks);
}

void TPTCustomShellList::AfterFill()
{
    m_filtering = false;
}
