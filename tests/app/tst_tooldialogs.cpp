/*
 * Exercises the tool dialogs for group rename, file dates, encryption and decryption, folder sizes
 * and destroying files. Most tests build a dialog alone, call its prepare with a folder and file
 * names, press its buttons and then check the files on disk. No message box is shown: init
 * installs a handler that records each text in m_messages and answers with m_answer, which a test
 * may change before the box appears, and cleanup removes it. The other tests go through the main
 * window, where select opens a folder and selects items for the menu commands to act on. Modal
 * dialogs opened that way are read and closed by calls posted beforehand with a zero timer, which
 * run inside the dialog's own loop.
 */
#include "ShownMainWindow.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "app/Encrypt.h"
#include "app/ExplorerSelection.h"
#include "app/FileDate.h"
#include "app/FolderSize.h"
#include "app/GroupRename.h"
#include "app/MainForm.h"
#include "platform/MsgBox.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"
#include "shell/ShellTreeData.h"
#include "tools/ToolTexts.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <ctime>

namespace {
// A file that cannot be opened reads as the text <missing>, so it cannot be mistaken for an empty
// file such as the decrypted opened/empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Display texts of one column, top to bottom in the model's current order, so that sorting shows
// in the result.
QStringList gridColumn(const QTableView* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}
} // namespace

class TestToolDialogs : public QObject
{
    Q_OBJECT

    QStringList m_messages;
    // The answer the message box handler returns; init sets it back to Ok before each test.
    int m_answer = MsgBoxResult::Ok;

    // Opens a folder in the active explorer window and selects the named items.
    static void select(TfrmMain& main, const QString& folder, const QStringList& names)
    {
        // The comparison confirms that the tree accepted the folder before the list is used.
        main.Tree1->SetCurrentPath(folder);
        QCOMPARE(main.Tree1->SelectedPath(), folder);
        // Into the list, as the user's click on the files would go; the list's commands follow.
        main.List1->setFocus();
        QTRY_VERIFY(main.List1->hasFocus());
        // Each row is set explicitly, so items not in names are deselected.
        for (int row = 0; row < main.List1->Count(); ++row)
            main.List1->SetSelected(row, names.contains(main.List1->ItemData(row)->FileName()));
    }

private slots:
    void init()
    {
        // Removing the stored user settings lets each main window start from the defaults.
        QFile::remove(TestEnvironment::home() + "/.config/tarnwick/user.reg");
        m_messages.clear();
        m_answer = MsgBoxResult::Ok;
        setMsgBoxHandler([this](QMessageBox& box) {
            m_messages.append(box.text());
            return m_answer;
        });
    }
    // The handler captures this object, so it is removed once each test is over.
    void cleanup() { setMsgBoxHandler({}); }

    void groupRename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("shownExtension");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("closed");
        // Replacing with ".doc" drops the typed dot. report.txt becomes report.doc and
        // archive.tar.gz becomes archive.tar.doc, as only the last extension is replaced.
        // notes.doc exists already, so notes keeps its name and is reported.
        QTest::newRow("replace, leading dot dropped")
            << ".doc" << false << QStringList{"archive.tar.doc", "notes", "report.doc"} << "doc"
            << QStringList{"Unable to rename file notes"} << true;
        // Adding appends the extension to the whole name, even to notes, which has none.
        QTest::newRow("add") << "bak" << true
                             << QStringList{"archive.tar.gz.bak", "notes.bak", "report.txt.bak"}
                             << "bak" << QStringList{} << true;
        // With two leading dots only one is dropped, so the field shows .bak and each new name
        // gets two dots.
        QTest::newRow("two dots lose one")
            << "..bak" << true
            << QStringList{"archive.tar.gz..bak", "notes..bak", "report.txt..bak"} << ".bak"
            << QStringList{} << true;
        // Blanks alone are refused: nothing is renamed, the text stays as typed and the dialog
        // stays open.
        QTest::newRow("blanks only refused")
            << "   " << false << QStringList{"archive.tar.gz", "notes", "report.txt"} << "   "
            << QStringList{ToolTexts::noNewExtension} << false;
    }
    void groupRename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, add);
        QFETCH(QStringList, after);
        QFETCH(QString, shownExtension);
        QFETCH(QStringList, messages);
        QFETCH(bool, closed);
        TestDir dir;
        dir.createFiles({"report.txt", "archive.tar.gz", "notes"});
        // "notes" has no dot: replacing gives "notes.doc", which is taken already.
        if (!add)
            dir.createFile("notes.doc", "keep");
        // Built alone; prepare fills the folder label and the file list and leaves the extension
        // field empty.
        TfrmGroupRename dialog(nullptr);
        dialog.prepare(dir.path(), {"report.txt", "archive.tar.gz", "notes"});
        QCOMPARE(dialog.lblFolder->text(), dir.path());
        QVERIFY(dialog.txtExt->text().isEmpty());
        dialog.txtExt->setText(typed);
        (add ? dialog.optAdd : dialog.optReplace)->setChecked(true);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.cmdRename->click();

        QCOMPARE(m_messages, messages);
        // The accepted signal shows whether the dialog closed.
        QCOMPARE(accepted.size(), closed ? 1 : 0);
        QCOMPARE(dialog.txtExt->text(), shownExtension);
        QStringList names = QDir(dir.path()).entryList(QDir::Files);
        // notes.doc exists only in the replace rows and is checked separately, by its content.
        names.removeOne("notes.doc");
        QCOMPARE(names, after);
        if (!add)
            QCOMPARE(readAll(dir.path("notes.doc")), QByteArray("keep"));
        if (closed && !add)
            QCOMPARE(dialog.Status1->currentMessage(), ToolTexts::filesRenamed + "2");
    }

    void fileDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QByteArray>("zone");
        // Seconds are stored in steps of two, so 37 seconds is stored as 36; the read-only file is
        // reported and keeps its time.
        QTest::newRow("two-second resolution")
            << QDate(2021, 6, 3) << QTime(10, 15, 37)
            << QDateTime(QDate(2021, 6, 3), QTime(10, 15, 36))
            << QStringList{"Unable to set date/time for file locked.txt"} << QByteArray();
        // A date outside the accepted range, at either end, is refused with one message, and no
        // file changes.
        QTest::newRow("before 1980 refused")
            << QDate(1979, 12, 31) << QTime(23, 59, 58) << QDateTime()
            << QStringList{ToolTexts::dateOutOfRange} << QByteArray();
        QTest::newRow("2100 refused") << QDate(2100, 1, 1) << QTime(0, 0) << QDateTime()
                                      << QStringList{ToolTexts::dateOutOfRange} << QByteArray();
        // Clocks in central Europe went from 02:00 to 03:00 on 29 March 2026.
        QTest::newRow("a time the clocks skip refused")
            << QDate(2026, 3, 29) << QTime(2, 30) << QDateTime()
            << QStringList{ToolTexts::timeSkipped} << QByteArray("Europe/Berlin");
    }
    void fileDate()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QDateTime, stored);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, zone);
        // TZ is saved here and restored by the guard however the test ends; tzset makes the C
        // library read TZ again after each change.
        const QByteArray previousZone = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const auto restoreZone = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", previousZone);
            else
                qunsetenv("TZ");
            tzset();
        });
        if (!zone.isEmpty()) {
            qputenv("TZ", zone);
            tzset();
        }
        TestDir dir;
        // Both files start from the same known time, which every row compares against.
        const QDateTime original(QDate(2010, 1, 2), QTime(3, 4, 6));
        const QString file = dir.createFile("a.txt", "a", original);
        const QString locked = dir.createFile("locked.txt", "b", original);
        // Owner read only; in every row, refused or not, this file keeps its original time.
        QFile::setPermissions(locked, QFile::ReadOwner);
        TfrmFileDate dialog(nullptr);
        dialog.prepare(dir.path(), QList<SelectedFile>{{"a.txt", file, "1 KB", "x"},
                                                       {"locked.txt", locked, "1 KB", "y"}});
        // The folder label carries a prefix before the path.
        QCOMPARE(dialog.lblFolder->text(), ToolTexts::folderPrefix + dir.path());
        QCOMPARE(dialog.lstFiles->topLevelItemCount(), 2);
        QCOMPARE(dialog.lstFiles->topLevelItem(1)->text(0), QString("locked.txt"));
        dialog.txtDate->setDate(date);
        dialog.txtTime->setTime(time);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // A refused date or time stops before any file is touched, so such rows expect exactly one
        // message.
        dialog.cmdOK->click();

        QCOMPARE(m_messages, messages);
        QCOMPARE(accepted.size(), stored.isValid() ? 1 : 0);
        // An invalid stored value marks a refused row, in which a.txt keeps its original time.
        QCOMPARE(QFileInfo(file).lastModified(), stored.isValid() ? stored : original);
        QCOMPARE(QFileInfo(locked).lastModified(), original);
    }

    void fileDateShowsTheCurrentTimeAndKeepsTheDate()
    {
        TfrmFileDate dialog(nullptr);
        // The controls are made without showing, so the fields can be set first.
        dialog.ensureControls();
        dialog.txtDate->setDate(QDate(2001, 2, 3));
        dialog.txtTime->setTime(QTime(1, 2, 3));
        dialog.show();
        // Showing replaces the time with the current time; five seconds allow for a slow run.
        QVERIFY(qAbs(dialog.txtTime->time().secsTo(QTime::currentTime())) < 5);
        // The date set beforehand survives the showing.
        QCOMPARE(dialog.txtDate->date(), QDate(2001, 2, 3));
        // The date field shows a four-digit year.
        QVERIFY(dialog.txtDate->displayFormat().contains("yyyy"));
    }

    void cipherChecks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("destination"); // relative; "-" the tree's first node
        QTest::addColumn<QString>("message");
        QTest::newRow("no encryption key") << int(CipherMode::Encrypt) << ""
                                           << "out"
                                           << "You must enter an encryption key";
        QTest::newRow("no decryption key") << int(CipherMode::Decrypt) << ""
                                           << "out"
                                           << "You must enter a decryption key";
        // With a key given, the tree's first node is refused as a destination.
        QTest::newRow("first node") << int(CipherMode::Encrypt) << "k"
                                    << "-" << ToolTexts::selectDestination;
        // Choosing the source folder itself as the destination is refused.
        QTest::newRow("same folder") << int(CipherMode::Encrypt) << "k"
                                     << "src" << ToolTexts::sameFolder;
    }
    void cipherChecks()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        TestDir dir;
        dir.createFile("src/a.txt", "plain");
        dir.createDir("out");
        TfrmEncrypt dialog(nullptr);
        dialog.prepare(CipherMode(mode), dir.path("src"), {"a.txt"});
        // "-" selects the tree's root node; any other value names a folder below the test folder.
        if (destination == "-")
            dialog.treeDest->setCurrentIndex(dialog.treeDest->RootNode());
        else
            dialog.treeDest->SetCurrentPath(dir.path(destination));
        dialog.txtKey->setText(key);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.cmdOK->click();
        // Each row stops at its first failed check: exactly one message, no acceptance and no
        // output file.
        QCOMPARE(m_messages, QStringList{message});
        QCOMPARE(accepted.size(), 0);
        QVERIFY(!QFile::exists(dir.path("out/a.txt")));
    }

    void cipherDialogCaptions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("note");
        // Each mode has its own caption, button text, key label and group title; the note group
        // shows only when encrypting.
        QTest::newRow("encrypt") << int(CipherMode::Encrypt)
                                 << QStringList{"Encrypt Files", "&Encrypt",
                                                "Encryption key:", " Files to be encrypted "}
                                 << true;
        QTest::newRow("decrypt") << int(CipherMode::Decrypt)
                                 << QStringList{"Decrypt Files", "&Decrypt",
                                                "Decryption key:", " Files to be decrypted "}
                                 << false;
    }
    void cipherDialogCaptions()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, captions);
        QFETCH(bool, note);
        TestDir dir;
        TfrmEncrypt dialog(nullptr);
        dialog.ensureControls();
        // A key left from before must be cleared by prepare or by the showing.
        dialog.txtKey->setText("left over");
        dialog.prepare(CipherMode(mode), dir.path(), {"b.txt", "a.txt"});
        dialog.show();
        QCOMPARE((QStringList{dialog.windowTitle(), dialog.cmdOK->text(), dialog.lblKey->text(),
                              dialog.grpSource->title()}),
                 captions);
        QCOMPARE(dialog.grpNote->isVisible(), note);
        QCOMPARE(dialog.lblSourceFolder->text(), dir.path());
        // The files are listed sorted by name, though they were given as b.txt then a.txt.
        QCOMPARE(listTexts(dialog.lstFiles), QStringList({"a.txt", "b.txt"}));
        QVERIFY(dialog.txtKey->text().isEmpty());
    }

    void encryptThenDecrypt()
    {
        TestDir dir;
        // The phrase is 13 bytes; encrypted it takes 45, that is 32 more, the same 32 bytes the
        // empty file gets.
        const QByteArray plain = "thirteen byte";
        dir.createFile("src/a.txt", plain);
        dir.createFile("src/empty", "");
        dir.createDir("sealed");
        dir.createFile("opened/a.txt", "older file of that name");
        TfrmEncrypt dialog(nullptr);

        dialog.prepare(CipherMode::Encrypt, dir.path("src"), {"a.txt", "empty"});
        dialog.treeDest->SetCurrentPath(dir.path("sealed"));
        dialog.txtKey->setText("Pass Phrase");
        dialog.cmdOK->click();
        // One summary message counts both files, the empty one included.
        QCOMPARE(m_messages, QStringList{"2 files encrypted"});
        QCOMPARE(QFileInfo(dir.path("sealed/a.txt")).size(), 45);
        QCOMPARE(QFileInfo(dir.path("sealed/empty")).size(), 32);
        // The source file is left as it was.
        QCOMPARE(readAll(dir.path("src/a.txt")), plain);

        // A pass phrase in another case fails the check and leaves the destination alone.
        m_messages.clear();
        // The same dialog is reused: prepare sets the mode, the source folder and the files anew.
        dialog.prepare(CipherMode::Decrypt, dir.path("sealed"), {"a.txt"});
        dialog.treeDest->SetCurrentPath(dir.path("opened"));
        dialog.txtKey->setText("pass phrase");
        dialog.cmdOK->click();
        // The error names the full path of the failing file; a summary with the count of decrypted
        // files follows.
        QCOMPARE(m_messages, (QStringList{"Unable to decrypt file " + dir.path("sealed/a.txt") +
                                              "\n\nEither it is not an encrypted file,\nor the "
                                              "decryption key is incorrect",
                                          "0 files decrypted"}));
        // A failed decryption does not overwrite the older file in the destination.
        QCOMPARE(readAll(dir.path("opened/a.txt")), QByteArray("older file of that name"));

        m_messages.clear();
        dialog.prepare(CipherMode::Decrypt, dir.path("sealed"), {"a.txt", "empty"});
        dialog.treeDest->SetCurrentPath(dir.path("opened"));
        dialog.txtKey->setText("Pass Phrase");
        dialog.cmdOK->click();
        QCOMPARE(m_messages, QStringList{"2 files decrypted"});
        // The right phrase restores both files, replacing the older a.txt in opened.
        QCOMPARE(readAll(dir.path("opened/a.txt")), plain);
        // The empty file comes back empty, which readAll tells apart from a missing one.
        QCOMPARE(readAll(dir.path("opened/empty")), QByteArray());
    }

    void folderSizeReport()
    {
        TestDir dir;
        // Data holds 1500 bytes directly, 2500 in sub and 10 in the hidden folder .hidden. Data
        // Old is a sibling whose name only begins like Data, and it must stay out of this report.
        dir.createFile("Data/a.bin", QByteArray(1500, 'a'));
        dir.createFile("Data/sub/b.bin", QByteArray(2500, 'b'));
        dir.createFile("Data/.hidden/c.bin", QByteArray(10, 'c'));
        dir.createFile("Data Old/d.bin", QByteArray(7, 'd'));
        TfrmFolderSize dialog(nullptr);
        dialog.prepare(dir.path("Data"));
        // Close stays disabled until the scan ends.
        QVERIFY(!dialog.cmdClose->isEnabled());
        QSignalSpy finished(&dialog, &TfrmFolderSize::scanFinished);
        dialog.show();
        // The scan runs once the dialog shows; scanFinished marks its end, here within five
        // seconds.
        QVERIFY(finished.wait(5000));

        QCOMPARE(dialog.windowTitle(), "Folder Sizes - " + dir.path("Data"));
        QCOMPARE(dialog.statusText(), QString());
        for (QPushButton* button : {dialog.cmdPrint, dialog.cmdExport, dialog.cmdClose})
            QVERIFY(button->isEnabled());
        QStringList headers;
        for (int column = 0; column < 5; ++column)
            headers << dialog.Grid1->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({" Folder", "Files", "Bytes", "Files (with Subfolders)",
                                       "Bytes (with Subfolders)"}));
        const QString data = dir.path("Data");
        // Rows list Data first and then its subfolders, the hidden one included.
        QCOMPARE(gridColumn(dialog.Grid1, 0),
                 QStringList({data, data + "/.hidden", data + "/sub"}));
        QCOMPARE(gridColumn(dialog.Grid1, 1), QStringList({"1", "1", "1"}));
        QCOMPARE(gridColumn(dialog.Grid1, 2), QStringList({"1,500", "10", "2,500"}));
        QCOMPARE(gridColumn(dialog.Grid1, 3), QStringList({"3", "1", "1"}));
        // Data's own row has 1 file of 1,500 bytes; with subfolders it has 3 files of 1500 + 2500
        // + 10 = 4,010 bytes. Figures carry thousands separators.
        QCOMPARE(gridColumn(dialog.Grid1, 4), QStringList({"4,010", "10", "2,500"}));
        // Grid2 holds the single totals row under the report.
        QVERIFY(dialog.Grid2->isVisibleTo(&dialog));
        // The total counts three folders, and its files and bytes equal Data's figures with
        // subfolders.
        QCOMPARE(dialog.Grid2->item(0, 0)->text(), QString(" Total: 3 folders"));
        QCOMPARE(dialog.Grid2->item(0, 1)->text(), QString("3"));
        QCOMPARE(dialog.Grid2->item(0, 2)->text(), QString("4,010"));

        // Bytes sort as numbers; a second click reverses.
        dialog.sortByColumn(2);
        // Sorting the texts would put 1,500 before 10; numeric order gives 10, 1,500, 2,500.
        QCOMPARE(gridColumn(dialog.Grid1, 2), QStringList({"10", "1,500", "2,500"}));
        dialog.sortByColumn(2);
        QCOMPARE(gridColumn(dialog.Grid1, 2), QStringList({"2,500", "1,500", "10"}));
        QCOMPARE(dialog.Grid1->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(dialog.Grid1->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        const QString csv = dir.path("report.csv");
        QVERIFY(dialog.exportCsv(csv));
        // The export follows the grid's current descending order and writes numbers without
        // separators, with CR LF line ends. A row of empty quoted fields comes next, then the
        // totals with quoted blanks in the unused columns.
        const QByteArray expected =
            " Folder,Files,Bytes,Files (with Subfolders),Bytes (With Subfolders)\r\n" +
            data.toUtf8() + "/sub,1,2500,1,2500\r\n" + data.toUtf8() + ",1,1500,3,4010\r\n" +
            data.toUtf8() + "/.hidden,1,10,1,10\r\n" + "\"\",\"\",\"\",\"\",\"\"\r\n" +
            " Total: 3 folders,3,4010,\"\",\"\"\r\n";
        QCOMPARE(readAll(csv), expected);
        // A destination folder that does not exist makes the export fail, and the path is reported
        // in one message.
        QVERIFY(!dialog.exportCsv(dir.path("missing/report.csv")));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith("Unable to write file " +
                                              dir.path("missing/report.csv")));

        // Reopening starts empty and scans again.
        dialog.hide();
        // prepare empties the grid, hides the totals and disables Export before the next scan.
        dialog.prepare(dir.path("Data Old"));
        QCOMPARE(dialog.Grid1->model()->rowCount(), 0);
        QVERIFY(!dialog.Grid2->isVisibleTo(&dialog));
        QVERIFY(!dialog.cmdExport->isEnabled());
        dialog.show();
        QVERIFY(finished.wait(5000));
        // Only Data Old is listed, as it has no subfolders.
        QCOMPARE(gridColumn(dialog.Grid1, 0), QStringList{dir.path("Data Old")});
    }

    void folderSizeCancelLeavesAnEmptyReport()
    {
        TestDir dir;
        // Three thousand folders, each with a subfolder, make the scan long enough for the cancel
        // click to arrive first.
        for (int folder = 0; folder < 3000; ++folder)
            dir.createDir(QString("Data/f%1/g").arg(folder));
        TfrmFolderSize dialog(nullptr);
        dialog.prepare(dir.path("Data"));
        QSignalSpy finished(&dialog, &TfrmFolderSize::scanFinished);
        dialog.show();
        // The scan starts on the first turn of the event loop; this press comes on the next.
        QTimer::singleShot(0, &dialog, [&] {
            // The status bar's second label is the cancel panel, and a mouse click on it cancels.
            QLabel* cancelPanel = dialog.Status1->findChildren<QLabel*>().at(1);
            QCOMPARE(cancelPanel->text(), ToolTexts::cancelPanel);
            QTest::mouseClick(cancelPanel, Qt::LeftButton);
        });
        QVERIFY(finished.wait(10000));
        // If the scan finished before the click, the run is skipped rather than failed.
        if (dialog.Grid1->model()->rowCount() > 0)
            QSKIP("the scan ended before the press arrived");
        // A cancelled scan leaves an empty grid, the cancel message, Close enabled, Export
        // disabled and no totals, while the dialog stays open.
        QCOMPARE(dialog.statusText(), ToolTexts::reportCanceled);
        QVERIFY(dialog.cmdClose->isEnabled());
        QVERIFY(!dialog.cmdExport->isEnabled());
        QVERIFY(!dialog.Grid2->isVisibleTo(&dialog));
        QVERIFY(dialog.isVisible());
    }

    void folderSizePrintoutSpreadsOverPages()
    {
        TestDir dir;
        // Padded names such as f007 sort alphabetically in number order.
        for (int folder = 0; folder < 150; ++folder)
            dir.createFile(QString("Data/f%1/x").arg(folder, 3, 10, QChar('0')), "x");
        TfrmFolderSize dialog(nullptr);
        dialog.prepare(dir.path("Data"));
        QSignalSpy finished(&dialog, &TfrmFolderSize::scanFinished);
        dialog.show();
        QVERIFY(finished.wait(5000));
        // 150 folders plus Data itself give 151 rows.
        QCOMPARE(dialog.Grid1->model()->rowCount(), 151);

        // The printout goes to an A4 PDF file, so no printer is needed.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.path("report.pdf"));
        dialog.print(printer);
        const QByteArray pdf = readAll(dir.path("report.pdf"));
        QVERIFY(pdf.startsWith("%PDF"));
        // 151 rows, the header on each page and the totals at the end: several pages, each
        // holding many rows.
        const qsizetype pages = pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r");
        // The count above matches /Type /Page only when a line break follows, so the /Type /Pages
        // entry is not counted.
        QVERIFY2(pages >= 2 && pages <= 10, qPrintable(QString::number(pages)));
        // The grid is as it was before printing.
        QCOMPARE(dialog.Grid1->model()->rowCount(), 151);
    }

    void destroyAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("destroyed");
        // The confirmation is answered Yes or No through m_answer.
        QTest::newRow("yes") << int(MsgBoxResult::Yes) << true;
        QTest::newRow("no") << int(MsgBoxResult::No) << false;
    }
    void destroyAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, destroyed);
        TestDir dir;
        dir.createFile("victim.txt", "secret");
        dir.createFile("other.txt", "stays");
        dir.createDir("folder");
        auto main = showMainWindow();
        // A file and a folder are selected, and the confirmation counts 1 file, so the folder is
        // not included.
        select(*main, dir.path(), {"victim.txt", "folder"});
        // Set only now, just before the confirmation it answers.
        m_answer = answer;
        main->findChild<QAction*>("Destroy1")->trigger();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith("You have selected 1 files to destroy.\n"
                                              "There is NO WAY to recover destroyed files.\n"));
        QCOMPARE(QFile::exists(dir.path("victim.txt")), !destroyed);
        // The folder survives either answer, and the unselected file keeps its content.
        QVERIFY(QFileInfo(dir.path("folder")).isDir());
        QCOMPARE(readAll(dir.path("other.txt")), QByteArray("stays"));
    }

    void destroyReportsAReadOnlyFile()
    {
        TestDir dir;
        const QString locked = dir.createFile("locked.txt", "secret");
        QFile::setPermissions(locked, QFile::ReadOwner);
        auto main = showMainWindow();
        select(*main, dir.path(), {"locked.txt"});
        m_answer = MsgBoxResult::Yes;
        main->findChild<QAction*>("Destroy1")->trigger();
        // The confirmation comes first, then the error for the read-only file.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages.last(), ToolTexts::unableToDelete + locked);
        // The read-only file keeps its content.
        QCOMPARE(readAll(locked), QByteArray("secret"));
    }

    void virtualFolderOpensNoTool_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("folder sizes") << "FolderSizes1";
        QTest::newRow("group rename") << "GroupRename1";
    }
    void virtualFolderOpensNoTool()
    {
        QFETCH(QString, item);
        auto main = showMainWindow();
        // A virtual folder below the tree's first node, such as Computer.
        const QModelIndex root = main->Tree1->RootNode();
        main->Tree1->ExpandNode(root);
        QModelIndex virtualNode;
        // The last child of the first node that has an empty path is taken as the virtual folder.
        for (int row = 0; row < main->Tree1->Model()->rowCount(root); ++row) {
            const QModelIndex node = main->Tree1->Model()->index(row, 0, root);
            if (main->Tree1->NodeData(node)->Path().isEmpty())
                virtualNode = node;
        }
        QVERIFY(virtualNode.isValid());
        main->Tree1->setCurrentIndex(virtualNode);
        // With a virtual folder current, the tree reports an empty path.
        QVERIFY(main->Tree1->SelectedPath().isEmpty());
        // Should a dialog open after all, this closes it and the test fails instead of hanging.
        bool opened = false;
        QTimer::singleShot(0, main.get(), [&] {
            for (QDialog* dialog : {static_cast<QDialog*>(main->frmFolderSize),
                                    static_cast<QDialog*>(main->frmGroupRename)})
                if (dialog->isVisible()) {
                    opened = true;
                    dialog->reject();
                }
        });
        main->findChild<QAction*>(item)->trigger();
        // If no dialog opened, this wait lets the posted check run, and it must find both dialogs
        // hidden.
        QTest::qWait(10);
        QVERIFY(!opened);
    }

    void menuCommandsOpenTheirDialogs()
    {
        TestDir dir;
        dir.createFiles({"b.txt", "a.txt", "c.txt"});
        dir.createDir("folder");
        auto main = showMainWindow();
        select(*main, dir.path(), {"c.txt", "a.txt", "folder"});
        QStringList seen;
        QTimer::singleShot(0, main.get(), [&] {
            // The group rename list holds only the selected files, sorted by name; the folder is
            // left out.
            seen = listTexts(main->frmGroupRename->lstFiles);
            seen << main->frmGroupRename->lblFolder->text();
            main->frmGroupRename->reject();
        });
        QAction* rename = main->findChild<QAction*>("GroupRename1");
        QVERIFY(rename->isEnabled());
        // The rename command is enabled by the selection and bound to Ctrl+F2.
        QCOMPARE(rename->shortcut(), QKeySequence("Ctrl+F2"));
        rename->trigger();
        QCOMPARE(seen, QStringList({"a.txt", "c.txt", dir.path()}));

        QTimer::singleShot(0, main.get(), [&] {
            seen = QStringList{main->frmEncrypt->windowTitle()};
            seen << listTexts(main->frmEncrypt->lstFiles);
            main->frmEncrypt->reject();
        });
        // Encrypt, Decrypt and Change Date/Time follow the focus of the list, which an offscreen
        // window does not get; their commands are called as the menu items would.
        main->Decrypt1Click();
        // The decrypt dialog receives the same two files.
        QCOMPARE(seen, QStringList({"Decrypt Files", "a.txt", "c.txt"}));

        QTimer::singleShot(0, main.get(), [&] {
            seen = QStringList{main->frmFileDate->lblFolder->text()};
            for (int row = 0; row < main->frmFileDate->lstFiles->topLevelItemCount(); ++row)
                seen << main->frmFileDate->lstFiles->topLevelItem(row)->text(0);
            main->frmFileDate->reject();
        });
        main->ChangeDateTime1Click();
        // The file date dialog's label puts "Folder: " before the folder path.
        QCOMPARE(seen, QStringList({"Folder: " + dir.path(), "a.txt", "c.txt"}));

        // Read once the scan is over, from the dialog's own loop: a loop nested in a posted
        // call would not see the dialog's posted scan until something else flushed them.
        connect(
            main->frmFolderSize, &TfrmFolderSize::scanFinished, main.get(),
            [&] {
                // The connection is single shot, so it reacts to this scan's end only.
                seen = gridColumn(main->frmFolderSize->Grid1, 0);
                main->frmFolderSize->reject();
            },
            Qt::SingleShotConnection);
        // Should the scan never end, this closes the dialog and the test fails instead of hanging.
        QTimer::singleShot(10000, main->frmFolderSize, &QDialog::reject);
        main->findChild<QAction*>("FolderSizes1")->trigger();
        // The folder size report lists the test folder and its subfolder, with no rows for the
        // files.
        QCOMPARE(seen, QStringList({dir.path(), dir.path("folder")}));
    }
};

TARNWICK_TEST_MAIN(TestToolDialogs)
#include "tst_tooldialogs.moc"
