/*
 * Checks that NewShortcutDialog either creates a symbolic link in its directory from a target and
 * a name, or refuses with exactly one message. Each row builds a fresh test directory holding
 * data/report.txt and a file named taken, fills the dialog's fields and calls createShortcut. It
 * then inspects the link named by whatever the name field holds afterwards.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/MsgBox.h"
#include "platform/NewShortcutDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

class TestNewShortcutDialog : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function, so a handler left by a failing row never reaches the next
    // one.
    void cleanup() { setMsgBoxHandler({}); }

    void createsLinks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("created");
        // An empty name leaves the name field untouched, so the dialog must fill it in from the
        // target itself.
        QTest::newRow("absolute target, name from it") << "@/data/report.txt"
                                                       << "" << true;
        QTest::newRow("relative target") << "data"
                                         << "To data" << true;
        QTest::newRow("leading dash") << "@/data"
                                      << "-x" << true;
        QTest::newRow("taken name") << "@/data"
                                    << "taken" << false;
        QTest::newRow("slash in name") << "@/data"
                                       << "a/b" << false;
        QTest::newRow("no target") << ""
                                   << "empty" << false;
    }

    void createsLinks()
    {
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(bool, created);
        TestDir dir;
        dir.createFile("data/report.txt", "r");
        dir.createFile("taken", "keep");
        // The @ marker becomes the test directory's path, turning @/data into an absolute target
        // inside it.
        target.replace('@', dir.path());
        int messages = 0;
        setMsgBoxHandler([&](QMessageBox&) {
            ++messages;
            return MsgBoxResult::Ok;
        });
        NewShortcutDialog dialog(dir.path());
        dialog.findChild<QLineEdit*>("txtTarget")->setText(target);
        if (!name.isEmpty())
            dialog.findChild<QLineEdit*>("txtName")->setText(name);
        QCOMPARE(dialog.createShortcut(), created);
        QCOMPARE(messages, created ? 0 : 1);
        const QString shownName = dialog.findChild<QLineEdit*>("txtName")->text();
        if (created) {
            const QFileInfo link(dir.path(shownName));
            QVERIFY(link.isSymLink());
            // A relative target such as data must resolve against the dialog's directory, giving
            // the test directory's path followed by /data.
            QCOMPARE(link.symLinkTarget(), QDir(dir.path()).absoluteFilePath(target));
        }
        // Every row, including the refused name taken, must leave that existing file's contents
        // unchanged.
        QFile taken(dir.path("taken"));
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("keep"));
    }
};

TARNWICK_TEST_MAIN(TestNewShortcutDialog)
#include "tst_newshortcutdialog.moc"
