/*
 * Lists a shell folder's items and their attributes into one batch, first on the caller's thread
 * under a time budget and then, if needed, on a background thread that also ranks them. Read and
 * the thread share one enumeration through list, which opens the folder on its first call and
 * resumes it afterwards. The thread marks its end under m_mutex for Finished and Wait, then queues
 * `arrived`; Take moves the batch out.
 */
#include "ShellListReader.h"

#include "platform/FileSystemFolder.h"
#include "platform/ShellFolder.h"

#include <QObject>

#include <ctime>
#include <new>
#include <typeinfo>

namespace {
std::chrono::nanoseconds threadProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
} // namespace

TShellListReader::TShellListReader(std::shared_ptr<ShellFolder> folder, std::uint32_t flags,
                                   int rankColumn)
    : m_folder(std::move(folder)), m_flags(flags), m_rankColumn(rankColumn)
{}

TShellListReader::~TShellListReader()
{
    // Cancelling first makes the thread stop at its next item, so the join does not wait for the
    // whole folder.
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

std::shared_ptr<ShellFolder> TShellListReader::ThreadableCopy(const ShellFolder& folder)
{
    // The exact type must match, so subclasses of FileSystemFolder also get nullptr.
    if (typeid(folder) != typeid(FileSystemFolder))
        return nullptr;
    return std::make_shared<FileSystemFolder>(CopyIdList(nullptr, folder.absIdList()),
                                              folder.nativePath());
}

bool TShellListReader::list(const std::function<bool()>& more)
{
    // The folder is opened only once; later calls, including the background thread's after Read,
    // continue the same enumeration.
    if (!m_opened) {
        m_opened = true;
        m_batch.openResult = m_folder->EnumObjects(m_flags, m_items);
        if (FAILED(m_batch.openResult))
            return true;
    }
    while (more()) {
        PItemIDList item = nullptr;
        const HRESULT hr = m_items->Next(item);
        if (hr != S_OK) {
            m_batch.endResult = hr;
            // The directory is closed now, not when the list takes the batch.
            m_items.reset();
            return true;
        }
        m_batch.items.emplace_back(item);
        std::uint32_t attributes = ListedItemAttributes;
        m_folder->GetAttributesOf(1, &item, attributes);
        m_batch.attributes.push_back(attributes);
    }
    return false;
}

bool TShellListReader::Read(std::chrono::nanoseconds budget)
{
    if (budget < std::chrono::nanoseconds(0))
        return list([] { return true; });
    using Clock = std::chrono::steady_clock;
    // Example: a 10 ms budget stops after 10 ms of this thread's processor time or 40 ms on the
    // clock, whichever comes first.
    const Clock::time_point clockEnd = Clock::now() + 4 * budget;
    const std::chrono::nanoseconds processorEnd = threadProcessorTime() + budget;
    // The clocks are read every few items: reading the thread's clock costs about as much
    // as a stat.
    unsigned count = 0;
    return list([&] {
        // The first call and every 32nd call after it read the clocks; the calls in between allow
        // another item without checking.
        return count++ % 32 != 0 ||
               (threadProcessorTime() < processorEnd && Clock::now() < clockEnd);
    });
}

void TShellListReader::rank()
{
    // A cancelled or failed listing is not ranked and keeps rankedColumn at -1.
    if (m_rankColumn < 0 || FAILED(m_batch.openResult) || m_cancelled)
        return;
    std::vector<PCItemIDList> ids;
    ids.reserve(m_batch.items.size());
    for (const IdListPtr& item : m_batch.items)
        ids.push_back(item.get());
    m_batch.ranks = m_folder->RankIDs(m_rankColumn, ids);
    m_batch.rankedColumn = m_rankColumn;
}

void TShellListReader::ContinueInBackground(QObject* context, std::function<void()> arrived)
{
    m_thread = std::thread([this, context, arrived = std::move(arrived)]() mutable {
        try {
            // Ranking follows only when the listing ended, not when cancellation stopped it.
            if (list([this] { return !m_cancelled.load(std::memory_order_relaxed); }))
                rank();
        } catch (const std::bad_alloc&) {
            // When memory runs out, the batch keeps what was already listed, records the error and
            // drops any ranking.
            m_batch.endResult = E_OUTOFMEMORY;
            m_batch.rankedColumn = -1;
        }
        {
            // m_finished is set under the lock before the notify, so Wait cannot miss it.
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        QMetaObject::invokeMethod(context, std::move(arrived), Qt::QueuedConnection);
    });
}

void TShellListReader::Cancel()
{
    m_cancelled = true;
}

bool TShellListReader::Finished()
{
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

void TShellListReader::Wait()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished; });
}

TShellListBatch TShellListReader::Take()
{
    return std::move(m_batch);
}
