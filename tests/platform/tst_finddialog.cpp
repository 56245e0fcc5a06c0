/*
 * Drives the find dialog's background search as a user would: it fills the mask, containing-text
 * and subfolder widgets by object name, calls startSearch and waits for searchFinished. Hits are
 * compared as sorted absolute paths, because their order is not fixed. A second test checks that
 * stopSearch freezes the result list and that searchFinished is never emitted afterwards.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/FindDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>

class TestFindDialog : public QObject
{
    Q_OBJECT
private slots:
    void finds_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QStringList>("found");
        // Masks match without regard to case, so "deep.TXT" matches "*.txt".
        QTest::newRow("by mask") << "*.txt"
                                 << "" << true << QStringList({"notes.txt", "sub/deep.TXT"});
        // Several masks are separated by a semicolon and a space; a file matching any of them
        // counts.
        QTest::newRow("two masks") << "*.md; *.c"
                                   << "" << true << QStringList({"readme.md", "sub/main.c"});
        QTest::newRow("not in subfolders") << "*.txt"
                                           << "" << false << QStringList({"notes.txt"});
        // The containing text matches in any case, so "NEEDLE" finds "needle".
        QTest::newRow("containing text, any case")
            << "*"
            << "NEEDLE" << true << QStringList({"notes.txt", "sub/main.c"});
        // The file holds (1 << 16) - 4 = 65532 'z' bytes, so "boundary" covers bytes 65532 to
        // 65539 and crosses byte 65536, where a content reader working in 64 KiB blocks must
        // stitch two blocks together.
        QTest::newRow("text across a block boundary")
            << "*.bin"
            << "boundary" << true << QStringList({"big.bin"});
        QTest::newRow("nothing") << "*.none"
                                 << "" << true << QStringList();
    }

    // Every row searches the same five files; only the widget inputs change.
    void finds()
    {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QFETCH(bool, subfolders);
        QFETCH(QStringList, found);
        TestDir dir;
        dir.createFile("notes.txt", "a needle here");
        dir.createFile("readme.md", "nothing");
        dir.createFile("sub/deep.TXT", "hay");
        dir.createFile("sub/main.c", "int needle;");
        // "boundary" straddles the first 64 KiB block.
        dir.createFile("big.bin", QByteArray((1 << 16) - 4, 'z') + "boundary");
        FindDialog dialog(dir.path());
        dialog.findChild<QLineEdit*>("txtMask")->setText(mask);
        dialog.findChild<QLineEdit*>("txtContaining")->setText(text);
        dialog.findChild<QCheckBox*>("chkSubfolders")->setChecked(subfolders);
        // The spy is attached before the start, so even a search that finishes at once is caught.
        QSignalSpy finished(&dialog, &FindDialog::searchFinished);
        dialog.startSearch();
        // Waits up to ten seconds for the signal; the test fails on a timeout.
        QVERIFY(finished.wait(10000));
        QStringList expected;
        for (const QString& name : found)
            expected << dir.path(name);
        QStringList results = dialog.results();
        results.sort();
        expected.sort();
        QCOMPARE(results, expected);
    }

    // 200 folders leave work to do when the search is stopped right after it starts. Nothing may
    // be added to the results after the stop, and searchFinished must not fire.
    void aStoppedSearchReportsNothingLate()
    {
        TestDir dir;
        for (int i = 0; i < 200; ++i)
            dir.createFile(QStringLiteral("d%1/f.txt").arg(i));
        FindDialog dialog(dir.path());
        QSignalSpy finished(&dialog, &FindDialog::searchFinished);
        dialog.startSearch();
        dialog.stopSearch();
        const int kept = int(dialog.results().size());
        // Gives any worker still running time to deliver late hits, which would change the count.
        QTest::qWait(200);
        QCOMPARE(int(dialog.results().size()), kept);
        QCOMPARE(finished.count(), 0);
    }
};

TARNWICK_TEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
