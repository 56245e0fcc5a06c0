/*
 * Change notification for folders, built on Linux inotify and a worker thread. The caller's thread
 * writes a command and its arguments into shared fields, wakes the worker through one eventfd and
 * waits, with a timeout, for the answer on a second eventfd. The worker polls the command eventfd
 * and the inotify instance. It keeps the watch slots and a reference count per watch descriptor,
 * since slots on the same folder share one descriptor. It maps the FILE_NOTIFY filter bits to
 * inotify masks and back, and gathers each batch of events into one ChangeNotifyEvent per fired
 * slot, posted to the target object.
 */
#include "ChangeHandlerThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Events that add or remove a name inside a watched folder.
constexpr std::uint32_t NameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t ContentEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
// Filter bits reported as changes in place; a root's inotify events for these are only asked after
// the command is answered.
constexpr quint32 ContentFilter =
    FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// The inotify events a watch with the filter needs.
std::uint32_t watchMask(quint32 filter)
{
    // IN_ONLYDIR makes the add fail on anything but a folder. Name events and the self events are
    // always asked, whatever the filter, so a slot always learns that its root went; handleEvents
    // then drops name events the filter does not want.
    std::uint32_t mask = NameEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (filter & ContentFilter)
        mask |= ContentEvents;
    return mask;
}

// The filter bits an inotify event answers to.
quint32 filterBits(std::uint32_t mask)
{
    quint32 bits = 0;
    // Example: IN_CREATE with IN_ISDIR gives FILE_NOTIFY_CHANGE_DIR_NAME, and without IN_ISDIR
    // FILE_NOTIFY_CHANGE_FILE_NAME.
    if (mask & NameEvents)
        bits |= (mask & IN_ISDIR) ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE))
        bits |= FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
    // Setting a file's times is a change of its attributes to the kernel.
    if (mask & IN_ATTRIB)
        bits |= FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_WRITE;
    return bits;
}

// A write of 1 adds to the eventfd counter; the write is retried only when a signal interrupted
// it.
void signal(int fd)
{
    const std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// A read of an eventfd returns its whole counter and resets it to zero, so the next non-blocking
// read fails and ends the loop.
void drain(int fd)
{
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0) {
    }
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isDirectory(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

// All descriptors are made before the thread starts so that run sees them. Any of them can be -1
// on failure; without inotify the worker polls only for commands.
TChangeHandlerThread::TChangeHandlerThread(QObject* target, int message)
    : m_target(target), m_message(message), m_slots(SlotCount)
{
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_commandFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

// The command is stored with release before the wake-up, so the worker's acquire load after it
// drains the counter sees ccTerminate. The join comes before the descriptors are closed because
// the worker polls them.
TChangeHandlerThread::~TChangeHandlerThread()
{
    m_command.store(ccTerminate, std::memory_order_release);
    signal(m_commandFd);
    m_thread.join();
    // Closing the inotify instance drops every watch it holds.
    for (int fd : {m_inotify, m_commandFd, m_doneFd})
        if (fd >= 0)
            ::close(fd);
}

// The first drain clears any count still left on the done eventfd, so the poll waits for this
// command's answer. The result is false when no answer comes within CommandTimeoutMs (2000 ms) or
// poll fails.
bool TChangeHandlerThread::sendCommand(Command command)
{
    drain(m_doneFd);
    m_command.store(command, std::memory_order_release);
    signal(m_commandFd);
    pollfd done = {m_doneFd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&done, 1, CommandTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    drain(m_doneFd);
    return true;
}

// slot is -1 whenever the result is false. The watch goes through m_pending to the worker; when no
// slot is free the worker leaves it there, and the next AddWatch replaces it.
bool TChangeHandlerThread::AddWatch(const QString& path, quint32 filter, int& slot, bool subtree)
{
    slot = -1;
    if (path.isEmpty() || m_inotify < 0)
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (!isDirectory(native))
        return false;
    Watch watch;
    watch.root = native;
    watch.filter = filter;
    watch.subtree = subtree;
    m_pending = std::move(watch);
    if (!sendCommand(ccAddWatch))
        return false;
    // m_resultSlot is read only after the worker has signalled its answer.
    slot = m_resultSlot;
    return slot != -1;
}

void TChangeHandlerThread::RemoveAllWatches()
{
    sendCommand(ccRemoveAll);
}

// True only when the worker answered and the slot is a subtree slot in use, the only case where
// the worker sets the result to the slot index.
bool TChangeHandlerThread::SetSubtreeFolders(int slot, const QStringList& folders)
{
    m_commandSlot = slot;
    m_commandFolders = folders;
    return sendCommand(ccSetFolders) && m_resultSlot == slot;
}

// The extra test is needed for slot -1: the worker answers -1, which would equal the slot asked.
bool TChangeHandlerThread::IsWatching(int slot)
{
    m_commandSlot = slot;
    return sendCommand(ccQuery) && m_resultSlot == slot && slot != -1;
}

// The poll waits without a timeout. On any error but EINTR the worker returns, and later commands
// then time out. The answer is signalled before askContents runs, so the caller does not wait for
// that slow step.
void TChangeHandlerThread::run()
{
    for (;;) {
        pollfd fds[2] = {{m_commandFd, POLLIN, 0}, {m_inotify, POLLIN, 0}};
        if (::poll(fds, m_inotify >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN) {
            drain(m_commandFd);
            if (m_command.load(std::memory_order_acquire) == ccTerminate)
                return;
            handleCommand();
            signal(m_doneFd);
            askContents();
        }
        if (m_inotify >= 0 && (fds[1].revents & POLLIN))
            handleEvents();
    }
}

// inotify returns the same descriptor for the same folder, and IN_MASK_ADD adds the new events to
// the mask it has. Example: two slots on one folder both get descriptor 5 and its entry becomes
// (5, 2).
int TChangeHandlerThread::addDescriptor(const QByteArray& folder, quint32 filter)
{
    // Slots share the descriptor of a folder: each adds the events it needs to it.
    const int wd =
        inotify_add_watch(m_inotify, folder.constData(), watchMask(filter) | IN_MASK_ADD);
    if (wd < 0)
        return -1;
    auto found = std::find_if(m_descriptorRefs.begin(), m_descriptorRefs.end(),
                              [wd](const auto& ref) { return ref.first == wd; });
    if (found == m_descriptorRefs.end())
        m_descriptorRefs.emplace_back(wd, 1);
    else
        ++found->second;
    return wd;
}

// An unknown descriptor is ignored, such as one already erased after IN_IGNORED. Dropping one user
// of a shared descriptor leaves the kernel's mask as it was; handleEvents filters events per slot.
void TChangeHandlerThread::dropDescriptor(int wd)
{
    auto found = std::find_if(m_descriptorRefs.begin(), m_descriptorRefs.end(),
                              [wd](const auto& ref) { return ref.first == wd; });
    if (found == m_descriptorRefs.end())
        return;
    if (--found->second == 0) {
        inotify_rm_watch(m_inotify, wd);
        m_descriptorRefs.erase(found);
    }
}

// Each descriptor is dropped once for each time it appears in the list.
void TChangeHandlerThread::release(Watch& watch)
{
    for (int wd : watch.descriptors)
        dropDescriptor(wd);
    watch.descriptors.clear();
}

// Asking for changes in place of a folder's items makes the kernel mark each entry of the
// folder it holds in memory: tens of milliseconds for a folder of 100,000 files just listed.
// The worker asks once the caller has its answer, so that the caller does not wait for it.
void TChangeHandlerThread::askContents()
{
    for (auto& slot : m_slots) {
        if (!slot || !slot->contentsPending)
            continue;
        // Cleared before the add, so a failed add is not tried again.
        slot->contentsPending = false;
        // With IN_MASK_ADD the content events are added to the events the root's descriptor
        // already has, when the path still names the same folder.
        const int wd = inotify_add_watch(m_inotify, slot->root.constData(),
                                         watchMask(slot->filter) | IN_MASK_ADD);
        // Another folder under the same path by now: it is not the one watched.
        if (wd >= 0 && wd != slot->descriptors.front() &&
            std::none_of(m_descriptorRefs.begin(), m_descriptorRefs.end(),
                         [wd](const auto& ref) { return ref.first == wd; }))
            inotify_rm_watch(m_inotify, wd);
    }
}

// Runs on the worker and reads the arguments the caller wrote before waking it.
void TChangeHandlerThread::handleCommand()
{
    switch (m_command.load(std::memory_order_acquire)) {
    case ccAddWatch: {
        // The lowest free index, which then stays the slot's number until the watch is removed.
        const auto free = std::find_if(m_slots.begin(), m_slots.end(),
                                       [](const auto& slot) { return !slot.has_value(); });
        m_resultSlot = -1;
        if (free == m_slots.end() || !m_pending)
            break; // stays pending
        Watch watch = std::move(*m_pending);
        m_pending.reset();
        // The root is first watched without its content bits; contentsPending has askContents add
        // them after the answer. Example: filter FILE_NAME|SIZE first adds only the name and self
        // events.
        const int wd = addDescriptor(watch.root, watch.filter & ~ContentFilter);
        if (wd < 0)
            break;
        watch.descriptors.push_back(wd);
        watch.contentsPending = watch.filter & ContentFilter;
        *free = std::move(watch);
        m_resultSlot = int(free - m_slots.begin());
        break;
    }
    // Descriptors are released before each slot is cleared, so their reference counts fall;
    // m_pending is left as it is.
    case ccRemoveAll:
        for (auto& slot : m_slots) {
            if (slot)
                release(*slot);
            slot.reset();
        }
        break;
    case ccSetFolders: {
        const int index = m_commandSlot;
        m_resultSlot = -1;
        if (index < 0 || index >= SlotCount || !m_slots[std::size_t(index)] ||
            !m_slots[std::size_t(index)]->subtree)
            break;
        Watch& watch = *m_slots[std::size_t(index)];
        // Add the new set before dropping the old, so shared folders keep their watch.
        std::vector<int> descriptors{watch.descriptors.front()};
        std::vector<QByteArray> folders;
        for (const QString& folder : m_commandFolders) {
            const QByteArray native = QFile::encodeName(folder);
            const int wd = addDescriptor(native, watch.filter);
            if (wd >= 0) {
                descriptors.push_back(wd);
                folders.push_back(native);
            }
        }
        // Starting at 1 skips the root. A folder in both the old and the new set goes from a count
        // of 2 back to 1, so its watch survives.
        for (std::size_t i = 1; i < watch.descriptors.size(); ++i)
            dropDescriptor(watch.descriptors[i]);
        watch.descriptors = std::move(descriptors);
        watch.folders = std::move(folders);
        m_resultSlot = index;
        break;
    }
    case ccQuery: {
        const int index = m_commandSlot;
        m_resultSlot = index >= 0 && index < SlotCount && m_slots[std::size_t(index)] ? index : -1;
        break;
    }
    default:
        break;
    }
}

// Reads until the non-blocking read returns nothing, so events from all reads of one wake-up are
// gathered before anything is posted.
void TChangeHandlerThread::handleEvents()
{
    struct Fired
    {
        bool fired = false;
        bool namesKnown = true;
        bool contentsOnly = true;
        std::vector<QByteArray> names;
    };
    std::vector<Fired> fired(m_slots.size());
    bool overflow = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Each record is the fixed header followed by len bytes of name, padding included.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // The overflow record belongs to no watch; it is posted as slot -1 before the per-slot
            // events.
            if (event->mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            for (std::size_t i = 0; i < m_slots.size(); ++i) {
                if (!m_slots[i])
                    continue;
                std::vector<int>& descriptors = m_slots[i]->descriptors;
                const auto found = std::find(descriptors.begin(), descriptors.end(), event->wd);
                if (found == descriptors.end())
                    continue;
                // IN_IGNORED follows inotify_rm_watch or the loss of the folder. A subtree
                // folder's descriptor only leaves the slot; losing the root empties the slot.
                if (event->mask & IN_IGNORED) {
                    // The folder is gone: a slot whose root went stops without a message.
                    const bool root = found == descriptors.begin();
                    descriptors.erase(found);
                    if (root) {
                        release(*m_slots[i]);
                        m_slots[i].reset();
                    }
                    continue;
                }
                // Self events pass whatever the filter.
                const bool self = event->mask & (IN_DELETE_SELF | IN_MOVE_SELF);
                const quint32 bits = filterBits(event->mask);
                if (!self && !(m_slots[i]->filter & bits))
                    continue;
                const bool contents =
                    !self && !(bits & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME));
                // A change of a watched folder's own attributes changes nothing it holds.
                if (contents && event->len == 0)
                    continue;
                Fired& slot = fired[i];
                slot.fired = true;
                slot.contentsOnly = slot.contentsOnly && contents;
                // Names are collected only for entries of the root folder. Once one event is a
                // self event, concerns a subtree folder or names no entry, namesKnown is false and
                // no more names are added.
                if (self || found != descriptors.begin() || event->len == 0)
                    slot.namesKnown = false;
                else if (slot.namesKnown)
                    slot.names.emplace_back(event->name);
            }
            // The kernel has dropped the watch, so its entry goes whatever its count, and a later
            // dropDescriptor ignores it.
            if (event->mask & IN_IGNORED)
                m_descriptorRefs.erase(
                    std::remove_if(m_descriptorRefs.begin(), m_descriptorRefs.end(),
                                   [event](const auto& ref) { return ref.first == event->wd; }),
                    m_descriptorRefs.end());
        }
    }
    // With no target the events are still read, so the queue keeps being emptied.
    if (!m_target)
        return;
    if (overflow)
        QCoreApplication::postEvent(m_target, new ChangeNotifyEvent(m_message, -1));
    for (std::size_t i = 0; i < fired.size(); ++i)
        if (fired[i].fired)
            QCoreApplication::postEvent(
                m_target, new ChangeNotifyEvent(m_message, int(i), std::move(fired[i].names),
                                                fired[i].namesKnown, fired[i].contentsOnly));
}
