/*
 * Tests RegistryStore, a hive tied to a file: it loads on construction, takes edits in memory and
 * writes them back with save(). A save merges this store's own changes into whatever the file
 * holds at that moment, so separate stores and processes keep each other's values. A file that
 * fails to parse is renamed to the first free ".bad" name and reported once through
 * takeLoadProblem, or through the problem handler if found during a save. The static save hook
 * fires at each save step and lets a child process stop mid-save; cleanup clears both static
 * hooks.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/Registry.h"

#include <QFile>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that can't be read gives an empty array, so comparisons fail instead of the test
    // stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString key = "Software\\Tarnwick\\frmMain";
} // namespace

// The hive file: saving, merging with other instances, damaged files and interrupted saves.
class TestRegistryStore : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Both hooks are static and would otherwise stay set for the next test.
        RegistryStore::setSaveHook({});
        RegistryStore::setProblemHandler({});
    }

    void userHiveFollowsXdgConfigHome()
    {
        // The expected path is XDG_CONFIG_HOME with a fixed subpath appended.
        QCOMPARE(RegistryStore::userHivePath(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + "/tarnwick/user.reg");
    }

    void savesAndLoads()
    {
        TestDir dir;
        // The cfg and tarnwick folders don't exist yet; save has to create them.
        const QString path = dir.path("cfg/tarnwick/user.reg");
        {
            RegistryStore store(path, false);
            QVERIFY(store.createKey(key));
            QVERIFY(store.setValue(key, "Left", RegistryValue::dword(12)));
            QVERIFY(store.hasChanges());
            QString error;
            QVERIFY2(store.save(&error), qPrintable(error));
            QVERIFY(!store.hasChanges());
        }
        QVERIFY(readFile(path).startsWith("Windows Registry Editor Version 5.00\n"));
        // After saving, no temporary file remains beside the hive.
        QVERIFY(!QFile::exists(path + ".tmp"));
        RegistryStore again(path, false);
        // The lookup uses a different case for the value name.
        QCOMPARE(again.value(key, "left"), RegistryValue::dword(12));
        QVERIFY(again.takeLoadProblem().isEmpty());
    }

    void readOnlyStoreRefusesWrites()
    {
        TestDir dir;
        // A file with the REGEDIT4 header also loads.
        const QString path = dir.createFile(
            "machine.reg", "REGEDIT4\n[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                           "\"RegisteredOrganization\"=\"Acme\"\n");
        // The second argument true opens the store read-only.
        RegistryStore store(path, true);
        QCOMPARE(
            store.value("software\\microsoft\\windows\\currentversion", "RegisteredOrganization"),
            RegistryValue::text("Acme"));
        QVERIFY(!store.createKey("Other"));
        QVERIFY(!store.setValue("SOFTWARE", "x", RegistryValue::dword(1)));
        QVERIFY(!store.deleteKey("SOFTWARE", true));
        // The failed delete left the key in place.
        QVERIFY(store.hasKey("SOFTWARE"));
    }

    void damagedHiveIsSetAside()
    {
        TestDir dir;
        const QString path = dir.createFile("user.reg", "garbage that is not a hive");
        // ".bad" is already taken, so the damaged file has to go to ".bad.1", and the older damage
        // is kept.
        dir.createFile("user.reg.bad", "older damage");
        RegistryStore store(path, false);
        QVERIFY(store.subKeys("").isEmpty());
        const QString problem = store.takeLoadProblem();
        QVERIFY2(problem.contains(path + ".bad.1"), qPrintable(problem));
        // The problem is handed out only once.
        QVERIFY(store.takeLoadProblem().isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readFile(path + ".bad"), QByteArray("older damage"));
        QCOMPARE(readFile(path + ".bad.1"), QByteArray("garbage that is not a hive"));

        // The program goes on and saves a fresh hive.
        QVERIFY(store.createKey(key));
        QVERIFY(store.save());
        QVERIFY(RegistryStore(path, false).hasKey(key));
    }

    void damageFoundWhileSavingIsSetAsideAndReported()
    {
        TestDir dir;
        const QString path = dir.path("user.reg");
        RegistryStore store(path, false);
        QString reported;
        RegistryStore::setProblemHandler([&](const QString& text) { reported = text; });
        QVERIFY(store.createKey(key));
        // The file is damaged after the store loaded, at a time when there was no file.
        dir.createFile("user.reg", "\x01\x02 written by something else");
        // The save still succeeds: it moves the damaged file to ".bad", reports through the
        // handler and writes the store's content.
        QVERIFY(store.save());
        QVERIFY(reported.contains(path + ".bad"));
        QCOMPARE(readFile(path + ".bad"), QByteArray("\x01\x02 written by something else"));
        QVERIFY(RegistryStore(path, false).hasKey(key));
    }

    void savesOfTwoInstancesMerge()
    {
        TestDir dir;
        const QString path = dir.path("user.reg");
        {
            RegistryStore first(path, false);
            first.createKey(key);
            first.setValue(key, "Shared", RegistryValue::text("old"));
            first.setValue(key, "Gone", RegistryValue::text("x"));
            first.createKey(key + "\\Font");
            QVERIFY(first.save());
        }
        // Both stores load the same file before either saves.
        RegistryStore a(path, false);
        RegistryStore b(path, false);
        QVERIFY(a.setValue(key, "FromA", RegistryValue::dword(1)));
        QVERIFY(a.deleteValue(key, "Gone"));
        QVERIFY(b.setValue(key, "FromB", RegistryValue::dword(2)));
        QVERIFY(b.createKey("Software\\Other"));
        QVERIFY(b.setValue(key, "Shared", RegistryValue::text("b")));
        QVERIFY(a.save());
        // b's save keeps FromA and a's deletion of Gone because b changed neither; Shared takes
        // b's value.
        QVERIFY(b.save());
        // b now also sees what a saved.
        QCOMPARE(b.value(key, "FromA"), RegistryValue::dword(1));
        QVERIFY(a.setValue(key, "Shared", RegistryValue::text("a")));
        QVERIFY(a.deleteKey(key + "\\Font", false));
        // a's later change to Shared overwrites b's value, and a's deletion of Font is kept.
        QVERIFY(a.save());

        RegistryStore result(path, false);
        QCOMPARE(result.value(key, "FromA"), RegistryValue::dword(1));
        QCOMPARE(result.value(key, "FromB"), RegistryValue::dword(2));
        QCOMPARE(result.value(key, "Shared"), RegistryValue::text("a"));
        QVERIFY(!result.value(key, "Gone"));
        QVERIFY(result.hasKey("Software\\Other"));
        QVERIFY(!result.hasKey(key + "\\Font"));
    }

    void concurrentProcessesKeepEachOthersValues()
    {
        TestDir dir;
        const QString path = dir.path("user.reg");
        // Each child saves 40 times with its own value names; the final 80 names survive only if
        // no save drops another's values.
        const int rounds = 40;
        QList<pid_t> children;
        for (const char* who : {"first", "second"}) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                RegistryStore store(path, false);
                for (int n = 0; n < rounds; ++n) {
                    store.createKey(key);
                    store.setValue(key, QString("%1%2").arg(who).arg(n), RegistryValue::dword(n));
                    if (!store.save()) {
                        // _exit skips the test framework's teardown in the child; status 2 marks a
                        // failed save.
                        _exit(2);
                    }
                }
                _exit(0);
            }
            children.append(child);
        }
        for (pid_t child : children) {
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        RegistryStore result(path, false);
        QCOMPARE(result.valueNames(key).size(), 2 * rounds);
        // second39 is the second child's last value, n = 39.
        QCOMPARE(result.value(key, "second39"), RegistryValue::dword(39));
    }

    void interruptedSaveLeavesOldOrNew_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<bool>("expectNew");
        // The rows follow the save's steps in order: through TempSynced the old file stays in
        // place, and from Renamed on the new one does.
        QTest::newRow("locked") << int(RegistryStore::SaveStep::Locked) << false;
        QTest::newRow("read back") << int(RegistryStore::SaveStep::ReadBack) << false;
        QTest::newRow("temp written") << int(RegistryStore::SaveStep::TempWritten) << false;
        QTest::newRow("temp synced") << int(RegistryStore::SaveStep::TempSynced) << false;
        QTest::newRow("renamed") << int(RegistryStore::SaveStep::Renamed) << true;
        QTest::newRow("folder synced") << int(RegistryStore::SaveStep::DirSynced) << true;
    }
    void interruptedSaveLeavesOldOrNew()
    {
        QFETCH(int, stopAfter);
        QFETCH(bool, expectNew);
        TestDir dir;
        const QString path = dir.path("user.reg");
        {
            RegistryStore old(path, false);
            old.createKey(key);
            old.setValue(key, "Value", RegistryValue::text("old"));
            QVERIFY(old.save());
        }
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            RegistryStore store(path, false);
            store.setValue(key, "Value", RegistryValue::text("new"));
            store.setValue(key, "Added", RegistryValue::binary(QByteArray(300, '\x7f')));
            RegistryStore::setSaveHook([stopAfter](RegistryStore::SaveStep step) {
                if (int(step) == stopAfter) {
                    // The child exits with status 0 only when it reaches the chosen step.
                    _exit(0);
                }
            });
            store.save();
            // A save that finished without reaching the step gives status 1 and fails the parent's
            // check.
            _exit(1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);

        RegistryStore after(path, false);
        // What an interrupted save leaves behind is not counted as damage, so there is no problem
        // text and no ".bad" file.
        QCOMPARE(after.takeLoadProblem(), QString());
        QVERIFY(!QFile::exists(path + ".bad"));
        QCOMPARE(after.value(key, "Value"), RegistryValue::text(expectNew ? "new" : "old"));
        QCOMPARE(after.value(key, "Added").has_value(), expectNew);

        // A later save is not disturbed by what the interrupted one left behind.
        QVERIFY(after.setValue(key, "Later", RegistryValue::dword(3)));
        QVERIFY(after.save());
        QVERIFY(RegistryStore(path, false).value(key, "Later"));
    }
};

TARNWICK_TEST_MAIN_CORE(TestRegistryStore)
#include "tst_registrystore.moc"
