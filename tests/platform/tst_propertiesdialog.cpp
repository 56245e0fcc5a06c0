/*
 * Tests the file properties dialog by building it for one or more encoded paths and reading its
 * named child widgets: the name field, the labels and the permission checkboxes. Size counting
 * runs in the background, so tests check sizeCounted() and otherwise wait for sizeCountFinished.
 * apply() carries out renames and permission changes. The rename test catches the message box a
 * refusal shows through setMsgBoxHandler.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/MsgBox.h"
#include "platform/PropertiesDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {
unsigned modeOf(const QString& path)
{
    struct stat info;
    // lstat reports a link's own mode. The 07777 mask keeps the permission and special bits and
    // drops the file type, and a failed call gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QString labelText(QWidget& dialog, const char* name)
{
    auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    // A missing label gives an empty string, so a renamed widget fails the comparison instead of
    // crashing.
    return label ? label->text() : QString();
}
} // namespace

class TestPropertiesDialog : public QObject
{
    Q_OBJECT
private slots:
    void showsAFile()
    {
        TestDir dir;
        const QString path = dir.createFile("note.txt", QByteArray(1500, 'x'));
        PropertiesDialog dialog({QFile::encodeName(path)});
        QCOMPARE(dialog.findChild<QLineEdit*>("txtName")->text(), QStringLiteral("note.txt"));
        QCOMPARE(labelText(dialog, "lblLocation"), dir.path());
        QVERIFY(!labelText(dialog, "lblType").isEmpty());
        QVERIFY(!labelText(dialog, "lblModified").isEmpty());
        QVERIFY(!labelText(dialog, "lblOwner").isEmpty());
        QSignalSpy counted(&dialog, &PropertiesDialog::sizeCountFinished);
        // Counting may finish before the spy exists, so the flag is checked first; otherwise the
        // test waits up to 5 s for the signal.
        QVERIFY(dialog.sizeCounted() || counted.wait(5000));
        // The 1500 bytes are shown with a thousands separator.
        QVERIFY(labelText(dialog, "lblSize").contains(QStringLiteral("1,500 bytes")));
    }

    void countsAFolderInTheBackground()
    {
        TestDir dir;
        dir.createFile("tree/a", QByteArray(100, 'a'));
        dir.createFile("tree/sub/b", QByteArray(250, 'b'));
        // A link is counted as itself, never followed out of the tree.
        dir.createFile("outside", QByteArray(100000, 'o'));
        dir.createSymlink(dir.path("outside"), "tree/link");
        // The tree holds a, sub/b and link, counted as 3 files and 1 folder (sub).
        PropertiesDialog dialog({QFile::encodeName(dir.path("tree"))});
        QSignalSpy counted(&dialog, &PropertiesDialog::sizeCountFinished);
        QVERIFY(dialog.sizeCounted() || counted.wait(5000));
        const QString size = labelText(dialog, "lblSize");
        QVERIFY2(size.contains(QStringLiteral("3 files, 1 folders")), qPrintable(size));
        // The files hold 100 + 250 bytes plus the link's own size, far below 100,000; a total
        // starting "100," would mean the link was followed.
        QVERIFY2(!size.contains(QStringLiteral("100,")), qPrintable(size));
    }

    void appliesPermissions()
    {
        TestDir dir;
        const QString path = dir.createFile("script.sh", "echo");
        // Setting 0644 explicitly makes the starting checkbox states independent of the umask.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        PropertiesDialog dialog({QFile::encodeName(path)});
        auto* ownerExecute = dialog.findChild<QCheckBox*>("chkMode2");
        auto* othersRead = dialog.findChild<QCheckBox*>("chkMode6");
        QVERIFY(ownerExecute && othersRead);
        QVERIFY(!ownerExecute->isChecked());
        QVERIFY(othersRead->isChecked());
        ownerExecute->setChecked(true);
        othersRead->setChecked(false);
        QVERIFY(dialog.apply());
        // 0644 plus owner execute (0100) is 0744, and minus others read (0004) it is 0740.
        QCOMPARE(modeOf(path), 0740u);
    }

    void renames_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("applied");
        QTest::newRow("plain") << "renamed.txt" << true;
        // A leading dash and an embedded newline are accepted as they are.
        QTest::newRow("leading dash") << "-n" << true;
        QTest::newRow("newline") << "a\nb" << true;
        QTest::newRow("existing") << "other.txt" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("dot dot") << ".." << false;
    }

    void renames()
    {
        QFETCH(QString, newName);
        QFETCH(bool, applied);
        TestDir dir;
        const QString path = dir.createFile("file.txt", "mine");
        dir.createFile("other.txt", "theirs");
        QString message;
        // The handler records the text and answers Ok, so no window waits for a user.
        setMsgBoxHandler([&](QMessageBox& box) {
            message = box.text();
            return MsgBoxResult::Ok;
        });
        PropertiesDialog dialog({QFile::encodeName(path)});
        dialog.findChild<QLineEdit*>("txtName")->setText(newName);
        QCOMPARE(dialog.apply(), applied);
        setMsgBoxHandler({});
        // A message appears exactly when the rename is refused.
        QCOMPARE(message.isEmpty(), applied);
        QCOMPARE(QFile::exists(path), !applied);
        QFile other(dir.path("other.txt"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        // other.txt keeps its content in every row, so a rename never overwrites an existing file.
        QCOMPARE(other.readAll(), QByteArray("theirs"));
        if (applied) {
            QFile renamed(dir.path(newName));
            QVERIFY(renamed.open(QIODevice::ReadOnly));
            QCOMPARE(renamed.readAll(), QByteArray("mine"));
        }
    }

    void severalItemsShowATotal()
    {
        TestDir dir;
        const QString a = dir.createFile("a", QByteArray(10, 'a'));
        const QString b = dir.createFile("b", QByteArray(20, 'b'));
        PropertiesDialog dialog({QFile::encodeName(a), QFile::encodeName(b)});
        auto* name = dialog.findChild<QLineEdit*>("txtName");
        // With several items, the name field shows a count and can't be edited.
        QCOMPARE(name->text(), QStringLiteral("2 items"));
        QVERIFY(name->isReadOnly());
        // There are no permission checkboxes for a selection.
        QVERIFY(!dialog.findChild<QCheckBox*>("chkMode0"));
        QSignalSpy counted(&dialog, &PropertiesDialog::sizeCountFinished);
        QVERIFY(dialog.sizeCounted() || counted.wait(5000));
        // The total is 10 + 20 = 30 bytes.
        QVERIFY(labelText(dialog, "lblSize").contains(QStringLiteral("30 bytes")));
    }
};

TARNWICK_TEST_MAIN(TestPropertiesDialog)
#include "tst_propertiesdialog.moc"
