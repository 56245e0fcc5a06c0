#pragma once

#include "platform/IdList.h"

#include <vector>

class ShellFolder;

// Access to the ids of one list by position. The array borrows its source list; the lists
// it hands out belong to it and live until the next Items or Ancestor call or its end.
class TPTIdListArray
{
public:
    explicit TPTIdListArray(PCItemIDList source) : m_source(source) {}
    ~TPTIdListArray() { ShellFree(m_result); }
    TPTIdListArray(const TPTIdListArray&) = delete;
    TPTIdListArray& operator=(const TPTIdListArray&) = delete;

    int Count() const { return IdListCount(m_source); }

    // A one-id list of the id at index (0-based). Raises EShellError "TPTIdListArray - index
    // %d out of range" for a nullptr source, a negative index or one past the ids; on an
    // empty source index 0 gives an empty list and a greater index nullptr.
    PCItemIDList Items(int index);

    // The first Count - levels ids: 0 a copy, 1 the parent, Count the desktop (the empty
    // list); nullptr when levels is more than Count.
    PCItemIDList Ancestor(int levels);

private:
    PCItemIDList keep(PItemIDList list);

    PCItemIDList m_source;
    PItemIDList m_result = nullptr;
};

// An ordered list of {ID list, object} records. Without a ShellFolder, the order is
// bytewise over the lists (terminator included, the shorter first on a common start); with
// one, the folder's CompareIDs on column 0. The lists are freed on removal only when Malloc
// is set.
class TPTPidlList
{
public:
    enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

    TPTPidlList() = default;
    ~TPTPidlList() { Clear(); }
    TPTPidlList(const TPTPidlList&) = delete;
    TPTPidlList& operator=(const TPTPidlList&) = delete;

    int Count() const { return int(m_items.size()); }
    int Capacity() const { return int(m_items.capacity()); }
    void SetCapacity(int capacity) { m_items.reserve(std::size_t(capacity)); }
    PItemIDList IdLists(int index) const { return m_items.at(std::size_t(index)).idList; }
    void* Objects(int index) const { return m_items.at(std::size_t(index)).object; }
    void SetObject(int index, void* object) { m_items.at(std::size_t(index)).object = object; }

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }
    ShellFolder* GetShellFolder() const { return m_folder; }
    void SetShellFolder(ShellFolder* folder) { m_folder = folder; }
    ShellMalloc* Malloc() const { return m_malloc; }
    void SetMalloc(ShellMalloc* malloc) { m_malloc = malloc; }

    int Add(PItemIDList idList) { return AddObject(idList, nullptr); }
    // Appends, or inserts in order when Sorted; an equal list when Sorted gives the found
    // index (dupIgnore), a second entry (dupAccept) or EShellError "TPTPidlList: Duplicate
    // PIDL" (dupError).
    int AddObject(PItemIDList idList, void* object);
    // Binary search over the current order: the insertion point or the first equal entry.
    bool Find(PCItemIDList idList, int& index) const;
    int IndexOf(PCItemIDList idList) const;
    void Delete(int index);
    void Clear();
    void Sort();

    // The order of two lists as the list sees it.
    int Compare(PCItemIDList first, PCItemIDList second) const;

private:
    struct Record
    {
        PItemIDList idList;
        void* object;
    };

    std::vector<Record> m_items;
    bool m_sorted = false;
    TDuplicates m_duplicates = dupError;
    ShellFolder* m_folder = nullptr;
    ShellMalloc* m_malloc = nullptr;
};

// The bytewise order: the first differing byte decides (first minus second), else the
// difference of the sizes.
int CompareIdListBytes(PCItemIDList first, PCItemIDList second);
