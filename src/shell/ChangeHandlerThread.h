#pragma once

#include <QEvent>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

class QObject;

// What a watch reports: names of files, names of folders (created, deleted, moved), and
// changes of the items in place: attributes (permissions, times set), sizes, writes.
constexpr quint32 FILE_NOTIFY_CHANGE_FILE_NAME = 1;
constexpr quint32 FILE_NOTIFY_CHANGE_DIR_NAME = 2;
constexpr quint32 FILE_NOTIFY_CHANGE_ATTRIBUTES = 4;
constexpr quint32 FILE_NOTIFY_CHANGE_SIZE = 8;
constexpr quint32 FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10;

// The event type a watch posts to its control (WM_USER + 101).
constexpr int PTM_CHANGENOTIFY = 1125;

class ChangeNotifyEvent : public QEvent
{
public:
    ChangeNotifyEvent(int type, int slot, std::vector<QByteArray> names = {},
                      bool namesKnown = false, bool contentsOnly = false)
        : QEvent(QEvent::Type(type)), m_slot(slot), m_names(std::move(names)),
          m_namesKnown(namesKnown), m_contentsOnly(contentsOnly)
    {}
    // The slot that fired; -1 when the kernel dropped events and every watch must rescan.
    int slot() const { return m_slot; }
    // The names created, deleted, moved in or out of the slot's root folder or changed in
    // place there, in the order the kernel reported them (a name may repeat). Only complete
    // when namesKnown: changes of the root itself or of a subtree folder leave them unknown.
    const std::vector<QByteArray>& names() const { return m_names; }
    bool namesKnown() const { return m_namesKnown; }
    // Whether the items named only changed in place: no name came or went.
    bool contentsOnly() const { return m_contentsOnly; }

private:
    int m_slot;
    std::vector<QByteArray> m_names;
    bool m_namesKnown;
    bool m_contentsOnly;
};

// The change-notification worker of one tree or list. It owns one inotify instance (the
// kernel allows few per user) with up to 63 watch slots, waits with poll on them and on
// its command eventfd, and posts a ChangeNotifyEvent to its control when a slot fires
// (batched: one event per slot per read, with the names that changed in the slot's root).
// It never touches the control otherwise.
//
// A slot watches one folder. A subtree slot (the tree's per-drive handle) watches its root
// and the folders the control registers with SetSubtreeFolders, since inotify cannot watch
// a whole volume; the control passes the folders it has expanded.
class TChangeHandlerThread
{
public:
    static constexpr int SlotCount = 63;
    static constexpr int CommandTimeoutMs = 2000;

    TChangeHandlerThread(QObject* target, int message = PTM_CHANGENOTIFY);
    // Stops the worker (also while it waits) and drops every watch.
    ~TChangeHandlerThread();
    TChangeHandlerThread(const TChangeHandlerThread&) = delete;
    TChangeHandlerThread& operator=(const TChangeHandlerThread&) = delete;

    // Watches a folder with the FILE_NOTIFY filter bits. False for an empty path, a path
    // that is no folder, when all 63 slots are taken, or when the worker does not answer.
    // Changes in place are reported from when the worker answers its next command.
    bool AddWatch(const QString& path, quint32 filter, int& slot, bool subtree);

    // Drops every watch.
    void RemoveAllWatches();

    // The folders a subtree slot watches besides its root (replaces the previous set).
    bool SetSubtreeFolders(int slot, const QStringList& folders);

    // Whether the slot holds a working watch (asked of the worker).
    bool IsWatching(int slot);

private:
    enum Command { ccNone, ccAddWatch, ccRemoveAll, ccTerminate, ccSetFolders, ccQuery };

    struct Watch
    {
        QByteArray root;
        quint32 filter = 0;
        bool subtree = false;
        std::vector<QByteArray> folders; // subtree folders besides the root
        std::vector<int> descriptors;    // inotify watch descriptors, the root's first
        bool contentsPending = false;    // the root's changes in place are still to be asked
    };

    bool sendCommand(Command command);
    void run();
    void handleCommand();
    void handleEvents();
    void placePending();
    void askContents();
    void attach(Watch& watch);
    void release(Watch& watch);
    int addDescriptor(const QByteArray& folder, quint32 filter);
    void dropDescriptor(int wd);

    QObject* m_target;
    int m_message;
    int m_inotify = -1;
    int m_commandFd = -1;
    int m_doneFd = -1;

    // Hand-over between the caller and the worker; one command at a time.
    std::atomic<int> m_command{ccNone};
    std::optional<Watch> m_pending;
    int m_commandSlot = -1;
    QStringList m_commandFolders;
    int m_resultSlot = -1;

    // Worker only.
    std::vector<std::optional<Watch>> m_slots;
    std::vector<std::pair<int, int>> m_descriptorRefs; // wd, number of slots using it

    std::thread m_thread;
};
