/*
 * Drives TChangeHandlerThread against real folders made by TestDir and checks the notifications it
 * delivers to a Receiver as PTM_CHANGENOTIFY events. Each test adds watches with AddWatch, which
 * reports the slot number through its reference argument. The test then changes the file system
 * and waits with the QTRY macros, which keep processing events so the receiver's handler runs.
 * Receiver accumulates slots, names and two flags across events, so tests clear it between phases.
 * The cases cover filter separation, changes in place, slot limits, removed watches, a deleted
 * watched folder, subtree slots and the shutdown of a waiting worker.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "shell/ChangeHandlerThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

// Records the notifications posted to it.
class Receiver : public QObject
{
public:
    // Slot number of each notification, one entry per event received.
    QList<int> fired;
    // Names reported in order, and whether every event knew them.
    QList<QByteArray> names;
    bool namesKnown = true;
    // Whether every event reported changes in place only.
    bool contentsOnly = true;

protected:
    // Handles only the change notification type and returns true for it; every other event goes on
    // to QObject. The flags are ANDed, so one event without known names, or with a name change,
    // turns them false until the test resets them.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Type(PTM_CHANGENOTIFY)) {
            const auto* change = static_cast<ChangeNotifyEvent*>(event);
            fired << change->slot();
            // Names are appended in event order, so a rename shows the old name followed by the
            // new one.
            names.append(QList<QByteArray>(change->names().begin(), change->names().end()));
            namesKnown = namesKnown && change->namesKnown();
            contentsOnly = contentsOnly && change->contentsOnly();
            return true;
        }
        return QObject::event(event);
    }
};

class TestChangeHandler : public QObject
{
    Q_OBJECT
private slots:
    void reportsCreateRenameDelete()
    {
        TestDir dir;
        Receiver receiver;
        TChangeHandlerThread thread(&receiver);
        int slot = -1;
        QVERIFY(thread.AddWatch(
            dir.path(), FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, slot, false));
        // The first watch on a fresh thread takes slot 0.
        QCOMPARE(slot, 0);
        dir.createFile("new.txt");
        QTRY_VERIFY_WITH_TIMEOUT(receiver.fired.contains(0), 1000);
        QCOMPARE(receiver.names, QList<QByteArray>{"new.txt"});
        receiver.fired.clear();
        receiver.names.clear();
        QVERIFY(QFile::rename(dir.path("new.txt"), dir.path("renamed.txt")));
        // The list is polled until both names have arrived, the old name before the new one.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.names, QList<QByteArray>({"new.txt", "renamed.txt"}),
                                  1000);
        QVERIFY(receiver.fired.contains(0));
        receiver.fired.clear();
        receiver.names.clear();
        QVERIFY(QFile::remove(dir.path("renamed.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.fired.contains(0), 1000);
        QCOMPARE(receiver.names, QList<QByteArray>{"renamed.txt"});
        // Plain creates, renames and deletes in the watched folder itself all report known names.
        QVERIFY(receiver.namesKnown);
    }

    void filterSeparatesFilesAndFolders()
    {
        TestDir dir;
        Receiver receiver;
        TChangeHandlerThread thread(&receiver);
        int folders = -1;
        // Only folder-name changes are asked for, so the file created next must not fire the slot.
        QVERIFY(thread.AddWatch(dir.createDir("a"), FILE_NOTIFY_CHANGE_DIR_NAME, folders, false));
        dir.createFile("a/file.txt");
        dir.createDir("a/sub");
        QTRY_VERIFY_WITH_TIMEOUT(!receiver.fired.isEmpty(), 1000);
        // One read may bring both events, but only the folder fired the slot: one event.
        QCoreApplication::processEvents();
        QCOMPARE(receiver.fired, QList<int>{folders});
        receiver.fired.clear();
        dir.createFile("a/another.txt");
        // Silence cannot be observed directly, so the test waits a fixed 200 ms and expects
        // nothing.
        QTest::qWait(200);
        QCOMPARE(receiver.fired, QList<int>());
    }

    void changesInPlaceNeedTheirFilter_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<quint32>("filter");
        QTest::newRow("written to") << "write" << FILE_NOTIFY_CHANGE_SIZE;
        QTest::newRow("written to, by time") << "write" << FILE_NOTIFY_CHANGE_LAST_WRITE;
        QTest::newRow("times set") << "touch" << FILE_NOTIFY_CHANGE_LAST_WRITE;
        QTest::newRow("permissions") << "chmod" << FILE_NOTIFY_CHANGE_ATTRIBUTES;
    }

    // Two threads watch the same folder: one with the row's filter for changes in place, and one
    // with name filters only. Each change must reach the first and never the second.
    void changesInPlaceNeedTheirFilter()
    {
        QFETCH(QString, change);
        QFETCH(quint32, filter);
        TestDir dir;
        const QString path = dir.createFile("data.txt", "a");
        Receiver contents;
        Receiver names;
        TChangeHandlerThread contentsThread(&contents);
        TChangeHandlerThread namesThread(&names);
        int slot = -1;
        QVERIFY(contentsThread.AddWatch(dir.path(), filter, slot, false));
        // Changes in place are asked for after the answer: the next command waits for that.
        QVERIFY(contentsThread.IsWatching(slot));
        int namesSlot = -1;
        QVERIFY(namesThread.AddWatch(dir.path(),
                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME,
                                     namesSlot, false));
        QFile file(path);
        if (change == "write") {
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.write("more") == 4);
            file.close();
        } else if (change == "touch") {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                     QFileDevice::FileModificationTime));
            file.close();
        } else {
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!contents.fired.isEmpty(), 1000);
        QCoreApplication::processEvents();
        // Every event must name the changed file and nothing else, with known names and changes in
        // place only.
        QVERIFY(!contents.names.isEmpty());
        QVERIFY(std::all_of(contents.names.begin(), contents.names.end(),
                            [](const QByteArray& name) { return name == "data.txt"; }));
        QVERIFY(contents.namesKnown);
        QVERIFY(contents.contentsOnly);
        // A watch of names only hears nothing of it.
        QTest::qWait(200);
        QVERIFY(names.fired.isEmpty());
        // A change of the watched folder's own attributes is none of its items'.
        contents.fired.clear();
        // Adding a permission to the folder itself changes the folder, not any item inside it.
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::permissions(dir.path()) | QFileDevice::ReadOther));
        QTest::qWait(200);
        QVERIFY(contents.fired.isEmpty());
    }

    void nameChangesAreNoChangesInPlace()
    {
        TestDir dir;
        Receiver receiver;
        TChangeHandlerThread thread(&receiver);
        int slot = -1;
        QVERIFY(thread.AddWatch(dir.path(),
                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                    FILE_NOTIFY_CHANGE_LAST_WRITE,
                                slot, false));
        // Waits until the watch is fully set up, as changesInPlaceNeedTheirFilter does, before
        // creating the file.
        QVERIFY(thread.IsWatching(slot));
        dir.createFile("new.txt", "data");
        QTRY_VERIFY_WITH_TIMEOUT(receiver.names.contains("new.txt"), 1000);
        // Creating the file is a name change, so at least one event clears contentsOnly, even
        // though the file's size and write time also changed.
        QVERIFY(!receiver.contentsOnly);
    }

    void sixtyThreeSlots()
    {
        TestDir dir;
        TChangeHandlerThread thread(nullptr);
        int slot = -1;
        // An empty path fails and leaves no slot assigned.
        QVERIFY(!thread.AddWatch(QString(), 3, slot, false));
        QCOMPARE(slot, -1);
        // A folder that does not exist cannot be watched.
        QVERIFY(!thread.AddWatch(dir.path("missing"), 3, slot, false));
        // Slots are handed out in order 0, 1, 2 and so on until all SlotCount slots are in use.
        for (int i = 0; i < TChangeHandlerThread::SlotCount; ++i) {
            QVERIFY(thread.AddWatch(dir.createDir(QString::number(i)), 3, slot, false));
            QCOMPARE(slot, i);
        }
        // Once every slot is taken, AddWatch fails and resets the slot argument to -1.
        QVERIFY(!thread.AddWatch(dir.createDir("64th"), 3, slot, false));
        QCOMPARE(slot, -1);
        thread.RemoveAllWatches();
        // RemoveAllWatches frees every slot, so numbering starts again at 0.
        QVERIFY(thread.AddWatch(dir.path("64th"), 3, slot, false));
        QCOMPARE(slot, 0);
    }

    void removedWatchesStaySilent()
    {
        TestDir dir;
        Receiver receiver;
        TChangeHandlerThread thread(&receiver);
        int slot = -1;
        QVERIFY(thread.AddWatch(dir.path(), 3, slot, false));
        thread.RemoveAllWatches();
        // IsWatching turns false at once, and no event follows for the removed watch.
        QVERIFY(!thread.IsWatching(slot));
        dir.createFile("quiet.txt");
        QTest::qWait(200);
        QVERIFY(receiver.fired.isEmpty());
    }

    void deletedFolderDropsItsSlot()
    {
        TestDir dir;
        Receiver receiver;
        TChangeHandlerThread thread(&receiver);
        int slot = -1;
        QVERIFY(thread.AddWatch(dir.createDir("doomed"), 3, slot, false));
        QVERIFY(QDir(dir.path("doomed")).removeRecursively());
        // The watch ends by itself when its folder is deleted, with no call from the test.
        QTRY_VERIFY_WITH_TIMEOUT(!thread.IsWatching(slot), 1000);
    }

    void subtreeSlotWatchesRegisteredFolders()
    {
        TestDir dir;
        dir.createDir("drive/expanded/deeper");
        dir.createDir("drive/collapsed");
        Receiver receiver;
        TChangeHandlerThread thread(&receiver);
        int slot = -1;
        // The last argument asks for a subtree slot. It hears only the folders registered through
        // SetSubtreeFolders, not the whole tree below the root.
        QVERIFY(thread.AddWatch(dir.path("drive"), FILE_NOTIFY_CHANGE_DIR_NAME, slot, true));
        // Registers only the expanded folder, so changes under collapsed go unheard.
        QVERIFY(thread.SetSubtreeFolders(slot, {dir.path("drive/expanded")}));
        dir.createDir("drive/expanded/new");
        QTRY_VERIFY_WITH_TIMEOUT(receiver.fired.contains(slot), 1000);
        // A name below the root would be taken for one of the root's own.
        QVERIFY(!receiver.namesKnown);
        receiver.fired.clear();
        dir.createDir("drive/collapsed/new");
        QTest::qWait(200);
        QVERIFY(receiver.fired.isEmpty());
        // The registered list is set anew. The wait below only checks that at least one of the two
        // creations fired the slot.
        QVERIFY(thread.SetSubtreeFolders(slot, {dir.path("drive/collapsed")}));
        dir.createDir("drive/expanded/other");
        dir.createDir("drive/collapsed/other");
        QTRY_VERIFY_WITH_TIMEOUT(receiver.fired.contains(slot), 1000);
        int plain = -1;
        QVERIFY(thread.AddWatch(dir.path(), 3, plain, false));
        // A slot added without the subtree flag refuses subtree folders.
        QVERIFY(!thread.SetSubtreeFolders(plain, {dir.path("drive")}));
    }

    void destroyEndsAWaitingWorker()
    {
        Receiver receiver;
        auto thread = std::make_unique<TChangeHandlerThread>(&receiver);
        TestDir dir;
        int slot = -1;
        QVERIFY(thread->AddWatch(dir.path(), 3, slot, false));
        QElapsedTimer timer;
        timer.start();
        // Destroying the thread must end a worker blocked on an active watch. Two seconds bounds
        // how long that may take.
        thread.reset();
        QVERIFY(timer.elapsed() < 2000);
    }
};

TARNWICK_TEST_MAIN_CORE(TestChangeHandler)
#include "tst_changehandler.moc"
