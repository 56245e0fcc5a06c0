#pragma once

#include "platform/IdList.h"
#include "platform/ShellTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class EnumIdList;
class QObject;
class ShellFolder;

// The attributes a shell list asks of every item it lists.
constexpr std::uint32_t ListedItemAttributes = 0xF20B0000;

// What one reading of a shell list's folder found.
struct TShellListBatch
{
    // The start of the listing; nothing was listed when it failed.
    HRESULT openResult = S_OK;
    // How the listing ended: S_FALSE at the end of the folder, or the error that stopped it.
    HRESULT endResult = S_FALSE;
    std::vector<IdListPtr> items;
    // ListedItemAttributes asked of each item, in the order of `items`.
    std::vector<std::uint32_t> attributes;
    // The folder's ranks of the items by column rankedColumn; -1 when they were not ranked.
    int rankedColumn = -1;
    std::vector<int> ranks;
};

// Reads the items of a shell list's folder with their attributes. The reading starts on
// the calling thread; when the folder takes longer than a budget, it goes on on a thread of
// its own, which also ranks the items for the list's sort, so that a huge folder does not
// hold the interface up. The reader owns its folder object: folder objects keep caches
// without locks, so the list's own must never be used from the reader's thread.
class TShellListReader
{
public:
    TShellListReader(std::shared_ptr<ShellFolder> folder, std::uint32_t flags, int rankColumn);
    // Cancels the reading and waits for its thread.
    ~TShellListReader();
    TShellListReader(const TShellListReader&) = delete;
    TShellListReader& operator=(const TShellListReader&) = delete;

    // A folder object of the same folder for a reader that may go on on another thread;
    // nullptr for folders that must be read on the interface thread (all but plain
    // file-system folders, which are small and keep state of their own).
    static std::shared_ptr<ShellFolder> ThreadableCopy(const ShellFolder& folder);

    // Reads on the calling thread until the folder is read (true) or the budget is spent
    // (false): `budget` of the thread's own processor time, so that time other processes
    // take on a busy machine does not count, or four times as long by the clock, since a
    // reading that waits for a slow disk or network takes little processor time. A
    // negative budget reads to the end.
    bool Read(std::chrono::nanoseconds budget);
    // Goes on with the reading on a thread of its own. Once it is done, `arrived` is queued
    // to `context`, which must outlive this reader; a context destroyed meanwhile is fine.
    void ContinueInBackground(QObject* context, std::function<void()> arrived);
    // The batch is no longer wanted: the thread stops at its next item.
    void Cancel();
    // Whether the background reading has ended (cancelled or not).
    bool Finished();
    // Waits for the background reading to end.
    void Wait();
    // The batch, once the reading is done.
    TShellListBatch Take();

private:
    // Lists items while `more()` allows; true once the listing has ended.
    bool list(const std::function<bool()>& more);
    void rank();

    std::shared_ptr<ShellFolder> m_folder;
    std::uint32_t m_flags;
    int m_rankColumn;
    bool m_opened = false;
    std::unique_ptr<EnumIdList> m_items;
    TShellListBatch m_batch;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false; // guarded by m_mutex
    std::thread m_thread;
};
