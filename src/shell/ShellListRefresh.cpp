// The shell list's refreshes: the full compare of the folder with the items shown, and the
// cheaper one that looks only at the names the change notification reported.

#include "ChangeHandlerThread.h"
#include "IdListContainers.h"
#include "ShellGuard.h"
#include "ShellList.h"
#include "ShellListModel.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"

#include <algorithm>
#include <utility>

namespace {
// Beyond this many names, looking each one up costs more than reading the folder again.
constexpr std::size_t MaxNamedChanges = 1024;
} // namespace

std::uint32_t TPTCustomShellList::EnumFlags() const
{
    std::uint32_t flags = SHCONTF::FOLDERS | SHCONTF::NONFOLDERS;
    if (m_options & ptsloShowHidden)
        flags |= SHCONTF::INCLUDEHIDDEN;
    return flags;
}

void TPTCustomShellList::noteChanges(const ChangeNotifyEvent& event)
{
    if (event.slot() < 0 || !event.namesKnown() ||
        m_changedNames.size() + event.names().size() > MaxNamedChanges) {
        m_rescanNeeded = true;
        m_changedNames.clear();
    }
    if (!m_rescanNeeded)
        m_changedNames.insert(m_changedNames.end(), event.names().begin(), event.names().end());
}

void TPTCustomShellList::forgetChanges()
{
    m_changedNames.clear();
    m_rescanNeeded = false;
}

void TPTCustomShellList::RefreshList()
{
    forgetChanges();
    if (m_model->count() == 0 || !m_shellFolder) {
        FillList();
        return;
    }
    WaitCursor wait;
    if (OnFillStart)
        OnFillStart(this);
    BeforeFill();

    // The items shown, in bytewise order of their ids, each matched at most once. An item
    // whose id changed in any byte counts as removed and added.
    struct Shown
    {
        PCItemIDList id;
        int row;
        bool matched;
    };
    std::vector<Shown> old;
    old.reserve(std::size_t(m_model->count()));
    for (int row = 0; row < m_model->count(); ++row)
        old.push_back({m_model->item(row)->RelIdList(), row, false});
    const auto before = [](const Shown& a, const Shown& b) {
        return CompareIdListBytes(a.id, b.id) < 0;
    };
    std::sort(old.begin(), old.end(), before);

    TPTPidlList fresh;
    fresh.SetMalloc(SHGetMalloc());
    std::unique_ptr<EnumIdList> items;
    if (SUCCEEDED(m_shellFolder->EnumObjects(EnumFlags(), items))) {
        PItemIDList item = nullptr;
        while (items->Next(item) == S_OK)
            fresh.Add(item);
    }
    for (int i = fresh.Count() - 1; i >= 0; --i) {
        const Shown probe{fresh.IdLists(i), -1, false};
        auto found = std::lower_bound(old.begin(), old.end(), probe, before);
        while (found != old.end() && found->matched && !before(probe, *found))
            ++found;
        if (found != old.end() && !before(probe, *found)) {
            found->matched = true;
            fresh.Delete(i);
        }
    }

    std::vector<int> gone;
    for (const Shown& shown : old)
        if (!shown.matched)
            gone.push_back(shown.row);
    std::vector<PItemIDList> added;
    added.reserve(std::size_t(fresh.Count()));
    for (int i = 0; i < fresh.Count(); ++i)
        added.push_back(fresh.IdLists(i));
    fresh.SetMalloc(nullptr);
    fresh.Clear();
    applyRefresh(std::move(gone), {}, added);
}

void TPTCustomShellList::RefreshChanges()
{
    std::vector<QByteArray> names = std::exchange(m_changedNames, {});
    const bool rescan = std::exchange(m_rescanNeeded, false);
    if (rescan || names.empty() || m_model->count() == 0 || !m_shellFolder) {
        RefreshList();
        return;
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    // What each name is on the disk now; null when it is gone or left out.
    std::vector<IdListPtr> now(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        PItemIDList id = nullptr;
        const HRESULT hr = m_shellFolder->ItemOfName(names[i], EnumFlags(), id);
        now[i].reset(id);
        if (hr == E_NOTIMPL) {
            // This folder knows its items only by listing them all.
            RefreshList();
            return;
        }
    }
    WaitCursor wait;
    if (OnFillStart)
        OnFillStart(this);
    BeforeFill();

    // A name's row goes when its item is gone or left out, and follows the disk in place
    // when the item is still there but changed (a file written to, or replaced under its
    // name), so that it keeps its place and its selection. The rows come from the model's
    // hashes of the names: one small array is read, not every item.
    std::vector<int> gone;
    std::vector<std::pair<int, PItemIDList>> changed;
    std::vector<PItemIDList> added;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::vector<int> rows = m_model->rowsNamed(names[i]);
        if (rows.empty()) {
            if (now[i])
                added.push_back(now[i].release());
            continue;
        }
        const bool stays = bool(now[i]);
        gone.insert(gone.end(), rows.begin() + (stays ? 1 : 0), rows.end());
        if (stays &&
            CompareIdListBytes(now[i].get(), m_model->item(rows.front())->RelIdList()) != 0)
            changed.emplace_back(rows.front(), now[i].release());
    }
    applyRefresh(std::move(gone), changed, added);
}

void TPTCustomShellList::applyRefresh(std::vector<int> gone,
                                      const std::vector<std::pair<int, PItemIDList>>& changed,
                                      const std::vector<PItemIDList>& fresh)
{
    const auto notice = [this](int row, TPTShListData* data) {
        deleteNotice(row, data);
    };
    std::sort(gone.begin(), gone.end());
    m_model->remove(gone, notice);
    std::vector<int> refused;
    for (const auto& [row, relIdList] : changed) {
        // Where the row is now that the rows before it that went are gone.
        const int at = row - int(std::lower_bound(gone.begin(), gone.end(), row) - gone.begin());
        std::uint32_t attributes = 0;
        if (AcceptItem(m_folderIdList, relIdList, attributes)) {
            m_model->replaceId(at, relIdList, attributes);
        } else {
            ShellFree(relIdList);
            refused.push_back(at);
        }
    }
    m_model->remove(std::move(refused), notice);
    TPTShellListModel::Items added;
    added.reserve(fresh.size());
    for (PItemIDList relIdList : fresh) {
        std::uint32_t attributes = 0;
        if (AcceptItem(m_folderIdList, relIdList, attributes))
            added.push_back(std::make_unique<TPTShListData>(this, relIdList, attributes));
        else
            ShellFree(relIdList);
    }
    m_model->append(std::move(added));
    AfterFill();
    if (OnFillComplete)
        OnFillComplete(this);
}
