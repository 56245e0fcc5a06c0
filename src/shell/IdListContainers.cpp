/*
 * Two containers over shell ID lists. TPTIdListArray walks one borrowed list by position and hands
 * back copies that it owns, freeing the previous copy each time. TPTPidlList holds {ID list,
 * object} records, optionally kept sorted by Compare, which asks the folder first and falls back
 * to CompareIdListBytes. Find's binary search serves IndexOf and sorted inserts.
 */
#include "IdListContainers.h"

#include "ShellErrors.h"

#include "platform/ShellFolder.h"

#include <algorithm>

PCItemIDList TPTIdListArray::keep(PItemIDList list)
{
    // Freeing the previous result here is what limits each returned list's life to the next call.
    ShellFree(m_result);
    m_result = list;
    return m_result;
}

PCItemIDList TPTIdListArray::Items(int index)
{
    const int count = Count();
    if (!m_source || index < 0 || (count != 0 && index >= count))
        throw EShellError(QStringLiteral("TPTIdListArray - index %1 out of range").arg(index));
    if (count == 0)
        return keep(index == 0 ? CopyIdList(nullptr, nullptr) : nullptr);
    PCItemIDList id = m_source;
    // NextId steps over one id per pass; index 2 skips two ids, then a one-id prefix is copied.
    for (int i = 0; i < index; ++i)
        id = NextId(id);
    return keep(CopyIdListPrefix(nullptr, id, 1));
}

PCItemIDList TPTIdListArray::Ancestor(int levels)
{
    const int count = Count();
    if (levels > count)
        return keep(nullptr);
    // A negative levels counts as 0; with 3 ids and levels 1, the first 2 ids are kept.
    return keep(CopyIdListPrefix(nullptr, m_source, count - std::max(levels, 0)));
}

int CompareIdListBytes(PCItemIDList first, PCItemIDList second)
{
    const int a = IdListSize(first);
    const int b = IdListSize(second);
    for (int i = 0; i < std::min(a, b); ++i)
        if (first[i] != second[i])
            return int(first[i]) - int(second[i]);
    // When the leading bytes are equal, the longer list is greater.
    return a - b;
}

int TPTPidlList::Compare(PCItemIDList first, PCItemIDList second) const
{
    if (m_folder) {
        // A comparison the folder cannot make falls back to the bytes, so that the order
        // stays consistent.
        const HRESULT hr = m_folder->CompareIDs(0, first, second);
        if (SUCCEEDED(hr))
            return ShortFromResult(hr);
    }
    return CompareIdListBytes(first, second);
}

void TPTPidlList::SetSorted(bool sorted)
{
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

bool TPTPidlList::Find(PCItemIDList idList, int& index) const
{
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int probe = (low + high) / 2;
        const int order = Compare(m_items[std::size_t(probe)].idList, idList);
        if (order < 0) {
            low = probe + 1;
        } else {
            high = probe - 1;
            if (order == 0) {
                found = true;
                // Without dupAccept the search stops at this equal entry. With dupAccept it keeps
                // going left and ends at the first equal one: in [A, B, B, C], looking for B,
                // probe 1 matches, probe 0 is less, so index is 1.
                if (m_duplicates != dupAccept)
                    low = probe;
            }
        }
    }
    index = low;
    return found;
}

int TPTPidlList::IndexOf(PCItemIDList idList) const
{
    if (m_sorted) {
        int index = -1;
        return Find(idList, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(m_items[std::size_t(i)].idList, idList) == 0)
            return i;
    return -1;
}

int TPTPidlList::AddObject(PItemIDList idList, void* object)
{
    int index = Count();
    // An unsorted list always appends at Count. In a sorted list with dupAccept, Find's index puts
    // the new record before its equals.
    if (m_sorted && Find(idList, index)) {
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            throw EShellError(QStringLiteral("TPTPidlList: Duplicate PIDL"));
    }
    m_items.insert(m_items.begin() + index, Record{idList, object});
    return index;
}

void TPTPidlList::Delete(int index)
{
    // The record is copied before the erase; its list is freed only when Malloc is set and is
    // otherwise left as is.
    const Record record = m_items.at(std::size_t(index));
    if (m_malloc && record.idList)
        m_malloc->Free(record.idList);
    m_items.erase(m_items.begin() + index);
}

void TPTPidlList::Clear()
{
    if (m_malloc)
        for (const Record& record : m_items)
            if (record.idList)
                m_malloc->Free(record.idList);
    m_items.clear();
}

void TPTPidlList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(), [this](const Record& a, const Record& b) {
        return Compare(a.idList, b.idList) < 0;
    });
}
