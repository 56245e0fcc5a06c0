/*
 * Tests the file verbs end to end: copying or cutting to the clipboard, pasting into a folder with
 * conflict prompts, reporting of refused and failed items, permanent delete and trash, links, the
 * installed verb handler, and the progress dialog's labels. Each test works in its own TestDir.
 * Message boxes go through setMsgBoxHandler, answered by BoxAnswers or by an inline lambda, so no
 * modal box blocks the run; the tests clear the handler again once the operation is done. A paste
 * reads back whatever CopyToClipboard published, so each paste test copies first and then pastes.
 * Outcomes are judged by the files on disk, the clipboard and the recorded box texts.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ClipboardFormats.h"
#include "platform/FileOperationDialog.h"
#include "platform/FileVerbHandler.h"
#include "platform/FileVerbs.h"
#include "platform/MsgBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>

namespace {
// Turns a TestDir-relative name into the local 8-bit bytes (QFile::encodeName) that the platform
// verbs take as paths.
QByteArray native(const TestDir& dir, const QString& relative)
{
    return QFile::encodeName(dir.path(relative));
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // An unreadable or absent file yields "<missing>" rather than an empty array, so it can never
    // pass for an empty file and shows up plainly in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Answers every box by clicking the button with the given caption, recording the texts.
struct BoxAnswers
{
    // Each shown box's main text, in the order shown; tests check how many boxes appeared and what
    // they named.
    QStringList texts;
    // Compared against button captions after removing '&' mnemonic markers; left empty, it matches
    // no button, and every box is answered Ok.
    QString click;
    // Given to the box's check box, if it has one, before the click; false leaves it unticked.
    bool forAll = false;

    // The handler captures this, so the object must outlive every box shown while it is installed;
    // the destructor removes it again.
    BoxAnswers()
    {
        setMsgBoxHandler([this](QMessageBox& box) {
            texts << box.text();
            for (QAbstractButton* button : box.buttons())
                if (button->text().remove('&') == click) {
                    // Set before the click, so the check box already holds its final state when
                    // the click closes the box and its result is taken.
                    if (box.checkBox())
                        box.checkBox()->setChecked(forAll);
                    button->click();
                    return msgBoxResultOf(box);
                }
            // No caption matched: nothing is clicked and the box counts as Ok.
            // pastingAFolderIntoItselfIsRefusedWithAMessage relies on this.
            return int(MsgBoxResult::Ok);
        });
    }
    // Clearing the handler keeps a later box from calling into this destroyed object.
    ~BoxAnswers() { setMsgBoxHandler({}); }
};
} // namespace

class TestFileVerbs : public QObject
{
    Q_OBJECT
private slots:
    // The clipboard must carry exactly these four formats, in this order. The uri-list ends every
    // line with CRLF, while the gnome list starts with the verb "copy" and joins the URIs with
    // bare newlines and no trailing one.
    void copyPublishesEveryFormat()
    {
        TestDir dir;
        dir.createFiles({"a", "b c"});
        platform::CopyToClipboard({native(dir, "a"), native(dir, "b c")}, false);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(platform::ClipboardHasFiles());
        QCOMPARE(data->formats(), (QStringList{ClipboardFormats::shellIdListArray, "text/uri-list",
                                               "text/plain", "x-special/gnome-copied-files"}));
        const QByteArray a = "file://" + QFile::encodeName(dir.path("a"));
        // The space in "b c" is percent-encoded in the URI, so the expected path is built from
        // "b%20c".
        const QByteArray bc = "file://" + QFile::encodeName(dir.path("b%20c"));
        QCOMPARE(data->data("text/uri-list"), a + "\r\n" + bc + "\r\n");
        QCOMPARE(data->data("x-special/gnome-copied-files"), "copy\n" + a + "\n" + bc);
        ClipboardFormats::Files files;
        // Reading the same mime data back must give both paths again.
        QVERIFY(ClipboardFormats::readFiles(data, files));
        QCOMPARE(files.paths.size(), 2);
    }

    // One row copies and one cuts; the same paste must then copy or move.
    void pasteCopiesAndPasteOfCutMoves_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("copy") << false;
        QTest::newRow("cut") << true;
    }
    void pasteCopiesAndPasteOfCutMoves()
    {
        QFETCH(bool, cut);
        TestDir dir;
        dir.createFile("src/one", "1");
        dir.createFile("src/folder/two", "2");
        dir.createDir("dst");
        platform::CopyToClipboard({native(dir, "src/one"), native(dir, "src/folder")}, cut);
        // A folder source is pasted with its contents: dst/folder/two must appear with the same
        // bytes.
        platform::PasteFromClipboard(native(dir, "dst"), nullptr);
        QCOMPARE(contents(dir.path("dst/one")), QByteArray("1"));
        QCOMPARE(contents(dir.path("dst/folder/two")), QByteArray("2"));
        // After a cut, the sources are gone and the clipboard no longer offers files; a copy
        // leaves both untouched.
        QCOMPARE(QFileInfo::exists(dir.path("src/one")), !cut);
        QCOMPARE(QFileInfo::exists(dir.path("src/folder")), !cut);
        QCOMPARE(platform::ClipboardHasFiles(), !cut);
    }

    // Each row gives the button to press, the content dst/f.txt must hold afterwards, and whether
    // a second copy was written beside it.
    void pasteAsksOnConflicts_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<bool>("copyMade");
        QTest::newRow("replace") << "Replace" << QByteArray("new") << false;
        QTest::newRow("skip") << "Skip" << QByteArray("old") << false;
        QTest::newRow("keep both") << "Keep Both" << QByteArray("old") << true;
    }
    // One name collides, so exactly one box appears, and its text names the file in quotes.
    void pasteAsksOnConflicts()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, kept);
        QFETCH(bool, copyMade);
        TestDir dir;
        dir.createFile("src/f.txt", "new");
        dir.createFile("dst/f.txt", "old");
        BoxAnswers boxes;
        boxes.click = answer;
        platform::CopyToClipboard({native(dir, "src/f.txt")}, false);
        platform::PasteFromClipboard(native(dir, "dst"), nullptr);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains("\"f.txt\""));
        QCOMPARE(contents(dir.path("dst/f.txt")), kept);
        // "Keep Both" writes the incoming file under a new name, "f (2).txt", beside the original
        // and leaves the original as it was.
        QCOMPARE(QFileInfo::exists(dir.path("dst/f (2).txt")), copyMade);
    }

    // A cut leaves the clipboard once its items moved, but what the user put there while the
    // move ran (here while it asked about a conflict) stays.
    void pasteOfCutKeepsWhatWasCopiedMeanwhile()
    {
        TestDir dir;
        dir.createFile("src/f.txt", "new");
        dir.createFile("dst/f.txt", "old");
        platform::CopyToClipboard({native(dir, "src/f.txt")}, true);
        // While the paste waits on the conflict box, the handler puts new text on the clipboard
        // and then answers Replace.
        setMsgBoxHandler([](QMessageBox& box) {
            QGuiApplication::clipboard()->setText(QStringLiteral("copied meanwhile"));
            for (QAbstractButton* button : box.buttons())
                if (button->text().remove('&') == "Replace") {
                    button->click();
                    return msgBoxResultOf(box);
                }
            return int(MsgBoxResult::Ok);
        });
        platform::PasteFromClipboard(native(dir, "dst"), nullptr);
        setMsgBoxHandler({});
        QCOMPARE(contents(dir.path("dst/f.txt")), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(dir.path("src/f.txt")));
        // Finishing the move must not clear the clipboard once something else has replaced the cut
        // items on it.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied meanwhile"));
    }

    // The destination f/sub lies inside the source f, so the paste is refused. One box lists the
    // refused item, and nothing is created inside sub.
    void pastingAFolderIntoItselfIsRefusedWithAMessage()
    {
        TestDir dir;
        dir.createFile("f/sub/x", "x");
        BoxAnswers boxes;
        platform::CopyToClipboard({native(dir, "f")}, false);
        platform::PasteFromClipboard(native(dir, "f/sub"), nullptr);
        QCOMPARE(boxes.texts.size(), 1);
        // The message begins with the refused count and then the source path on the next line.
        QVERIFY(boxes.texts.first().startsWith("1 item could not be copied:\n" + dir.path("f")));
        QVERIFY(!QFileInfo::exists(dir.path("f/sub/f")));
    }

    // Twelve sources that do not exist each fail. The box's detailed text must name every one as
    // "path: " followed by its reason, not just the first few.
    void manyFailuresAreAllNamed()
    {
        TestDir dir;
        QStringList missing;
        for (int i = 0; i < 12; ++i)
            missing << dir.path(QString("gone%1").arg(i));
        dir.createDir("dst");
        QMessageBox* shown = nullptr;
        QString details;
        // Records the box pointer only to prove that a box was shown, and copies the detailed text
        // while the box still exists.
        setMsgBoxHandler([&](QMessageBox& box) {
            shown = &box;
            details = box.detailedText();
            return int(MsgBoxResult::Ok);
        });
        FileOperationRunner runner(nullptr);
        // run reports failure here, where every source is missing; the sources go in as encoded
        // bytes, the same form native() produces.
        QVERIFY(!runner.run(
            FileOpKind::Copy,
            [&] {
                QList<QByteArray> paths;
                for (const QString& path : missing)
                    paths << QFile::encodeName(path);
                return paths;
            }(),
            QFile::encodeName(dir.path("dst"))));
        setMsgBoxHandler({});
        QVERIFY(shown);
        for (const QString& path : missing)
            QVERIFY2(details.contains(path + ": "), qPrintable(path));
    }

    // The "No" row must leave both items in place, and the "Yes" row must remove them.
    void permanentDeleteAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no") << "No" << false;
        QTest::newRow("yes") << "Yes" << true;
    }
    void permanentDeleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        TestDir dir;
        dir.createFile("a", "a");
        dir.createFile("b/c", "c");
        BoxAnswers boxes;
        boxes.click = answer;
        // The true argument selects permanent deletion, which asks for confirmation first.
        platform::TrashItems({native(dir, "a"), native(dir, "b")}, true, nullptr);
        // The count is of the items passed in: "b" counts once however many files it holds, which
        // gives 2.
        QCOMPARE(boxes.texts,
                 QStringList{"Are you sure you want to permanently delete these 2 items?"});
        QCOMPARE(QFileInfo::exists(dir.path("a")), !deleted);
        QCOMPARE(QFileInfo::exists(dir.path("b")), !deleted);
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        // Even when the deletion is confirmed, nothing goes to the trash's files folder.
        QVERIFY(!QFileInfo::exists(trash + "/files/a"));
    }

    // A link is a symlink named "Link to " plus the item's name, made in the same folder and
    // pointing at the item's absolute path.
    void trashAndLinkVerbs()
    {
        TestDir dir;
        dir.createFile("doc.txt", "d");
        platform::LinkItems({native(dir, "doc.txt")}, nullptr);
        QCOMPARE(QFileInfo(dir.path("Link to doc.txt")).symLinkTarget(), dir.path("doc.txt"));
        // false moves the item to the user's trash under the generic data location, keeping its
        // name and content in Trash/files.
        platform::TrashItems({native(dir, "doc.txt")}, false, nullptr);
        QVERIFY(!QFileInfo::exists(dir.path("doc.txt")));
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        QCOMPARE(contents(trash + "/files/doc.txt"), QByteArray("d"));
    }

    // The context menus reach the engine through the installed handler; a Send To folder
    // receives copies and the items stay where they were.
    void installedHandlerRunsTheEngine()
    {
        TestDir dir;
        dir.createFile("doc.txt", "d");
        dir.createDir("target");
        // Once installed, GetFileVerbHandler returns the engine's handler, so both calls below run
        // real file operations.
        platform::InstallFileVerbs();
        GetFileVerbHandler()->CopyItems({native(dir, "doc.txt")}, native(dir, "target"), nullptr);
        GetFileVerbHandler()->LinkItems({native(dir, "doc.txt")}, nullptr);
        // Resetting the handler keeps later tests from reaching this one.
        SetFileVerbHandler({});
        QCOMPARE(contents(dir.path("target/doc.txt")), QByteArray("d"));
        QCOMPARE(contents(dir.path("doc.txt")), QByteArray("d"));
        QCOMPARE(QFileInfo(dir.path("Link to doc.txt")).symLinkTarget(), dir.path("doc.txt"));
    }

    void progressWindowShowsTheNumbers()
    {
        TFileProgressDialog dialog("Copying", nullptr);
        FileOpProgress progress;
        progress.filesDone = 3;
        progress.filesTotal = 12;
        progress.bytesDone = 1 << 20;
        progress.bytesTotal = 4 << 20;
        progress.currentName = "name.bin";
        // With 2000 read as elapsed milliseconds, 1 MiB done in 2 s gives the 512 KiB per second
        // that the speed label must show.
        dialog.showProgress(progress, 2000);
        QCOMPARE(dialog.findChild<QLabel*>("lblName")->text(), QString("name.bin"));
        // Only the prefix is pinned; the byte amounts that follow depend on locale formatting.
        QVERIFY(dialog.findChild<QLabel*>("lblCounts")->text().startsWith("3 of 12 items, "));
        QCOMPARE(dialog.findChild<QLabel*>("lblSpeed")->text(),
                 QLocale().formattedDataSize(512 * 1024) + "/s, about 7 s left");
    }
};

TARNWICK_TEST_MAIN(TestFileVerbs)
#include "tst_fileverbs.moc"
