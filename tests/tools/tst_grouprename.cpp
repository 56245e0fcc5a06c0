/*
 * Tests the group rename tool. prepareExtension turns typed text into the extension to use, or
 * into an error message. renamedFileName derives one new name under the Replace or Add rule.
 * runGroupRename applies that name to a list of paths on disk and reports through ToolCallbacks.
 * The disk tests build files in a TestDir and collect every progress and error text the callbacks
 * receive. They then compare the folder's listing and the files' contents with what must remain.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "tools/GroupRename.h"

#include <QDir>
#include <QFile>

class TestGroupRename : public QObject
{
    Q_OBJECT
private slots:
    // One leading dot is dropped, and only one of two. Blanks are kept when other text is present.
    // Empty or blank-only input gives the error text with an empty extension.
    void extensionInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "doc"
                               << "doc"
                               << "";
        QTest::newRow("leading dot") << ".doc"
                                     << "doc"
                                     << "";
        QTest::newRow("two dots lose one") << "..bak"
                                           << ".bak"
                                           << "";
        QTest::newRow("blanks kept") << " x "
                                     << " x "
                                     << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "No new extension specified";
        QTest::newRow("blanks only") << "   "
                                     << ""
                                     << "No new extension specified";
    }
    // Both fields of ExtensionInput are compared, so each row fixes the extension and the error
    // together.
    void extensionInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, extension);
        QFETCH(QString, error);
        const ExtensionInput input = prepareExtension(typed);
        QCOMPARE(input.extension, extension);
        QCOMPARE(input.error, error);
    }

    // Replace swaps only the text after the last dot, so archive.tar.gz becomes archive.tar.zip.
    // With no dot it appends one, so README becomes README.md, and a trailing dot counts as an
    // empty extension. Add appends a dot and the extension as given, so report.txt plus .bak gives
    // report.txt..bak.
    void newNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replace") << "report.txt"
                                 << "doc" << false << "report.doc";
        QTest::newRow("replace last only") << "archive.tar.gz"
                                           << "zip" << false << "archive.tar.zip";
        QTest::newRow("add") << "report.txt"
                             << "bak" << true << "report.txt.bak";
        QTest::newRow("add with a dot typed twice") << "report.txt"
                                                    << ".bak" << true << "report.txt..bak";
        QTest::newRow("replace without a dot") << "README"
                                               << "md" << false << "README.md";
        QTest::newRow("replace trailing dot") << "name."
                                              << "txt" << false << "name.txt";
    }
    void newNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(bool, add);
        QFETCH(QString, expected);
        QCOMPARE(
            renamedFileName(name, extension, add ? ExtensionRule::Add : ExtensionRule::Replace),
            expected);
    }

    // An existing name is never replaced, failures name the file only and the run goes on.
    void renamesWithoutReplacing()
    {
        TestDir dir;
        const QString a = dir.createFile("report.txt", "report");
        const QString b = dir.createFile("report.doc", "older");
        const QString c = dir.createFile("notes.txt", "notes");
        const QString d = dir.createFile("letter.doc", "letter");
        QStringList progress, errors;
        ToolCallbacks callbacks;
        callbacks.progress = [&](const QString& text) {
            progress << text;
        };
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        const QString missing = dir.path("gone.txt");
        // The list mixes four cases: a file whose new name is taken (report.txt against
        // report.doc), a path that does not exist, a plain rename, and a file already carrying
        // .doc.
        const int renamed =
            runGroupRename({a, missing, c, d}, "doc", ExtensionRule::Replace, callbacks);

        // notes.txt becomes notes.doc, and letter.doc, which already has the new name, also counts
        // as renamed.
        QCOMPARE(renamed, 2);
        QCOMPARE(errors, QStringList({"Unable to rename file report.txt",
                                      "Unable to rename file gone.txt"}));
        // Progress is sent once per success with the running total, and never for a failure.
        QCOMPARE(progress, QStringList({"Files renamed: 1", "Files renamed: 2"}));
        // report.doc still holds its own contents, so the failed rename of report.txt did not
        // overwrite it.
        QFile older(b);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"letter.doc", "notes.doc", "report.doc", "report.txt"}));
    }

    // Names that meet within one run: every file's contents survive under some name, and
    // each file that could not take its new name is reported.
    void namesThatMeetLoseNothing_data()
    {
        QTest::addColumn<QStringList>("files"); // in run order; each holds its own name
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QStringList>("after"); // "name=contents", sorted by name
        // a.txt takes a.doc first, so a.log finds a.doc taken and keeps its name.
        QTest::newRow("two files, one new name")
            << QStringList{"a.txt", "a.log"} << "doc" << false << QStringList{"a.log"}
            << QStringList{"a.doc=a.txt", "a.log=a.log"};
        // f wants f.x, which the later file still holds, so f fails and keeps its name; then f.x
        // becomes f.x.x.
        QTest::newRow("new name taken by a later file")
            << QStringList{"f", "f.x"} << "x" << true << QStringList{"f"}
            << QStringList{"f=f", "f.x.x=f.x"};
        // f.x becomes f.x.x first and frees f.x, so f can take it and nothing fails.
        QTest::newRow("new name freed by an earlier file")
            << QStringList{"f.x", "f"} << "x" << true << QStringList()
            << QStringList{"f.x=f", "f.x.x=f.x"};
        // n.a wants n.b, which n.b still holds, so n.a fails; n.b already has extension b and
        // keeps its name.
        QTest::newRow("swap of extensions")
            << QStringList{"n.a", "n.b"} << "b" << false << QStringList{"n.a"}
            << QStringList{"n.a=n.a", "n.b=n.b"};
    }
    void namesThatMeetLoseNothing()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, extension);
        QFETCH(bool, add);
        QFETCH(QStringList, failed);
        QFETCH(QStringList, after);
        TestDir dir;
        QStringList paths;
        // Each file's contents are its own name, so the final listing shows which original ended
        // up under which name.
        for (const QString& file : files)
            paths << dir.createFile(file, file.toUtf8());
        QStringList errors, expectedErrors;
        for (const QString& file : failed)
            expectedErrors << "Unable to rename file " + file;
        ToolCallbacks callbacks;
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        runGroupRename(paths, extension, add ? ExtensionRule::Add : ExtensionRule::Replace,
                       callbacks);
        // The errors must match exactly and in run order, so an extra or a missing report fails
        // the row.
        QCOMPARE(errors, expectedErrors);
        QStringList found;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.path(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            found << name + "=" + QString::fromUtf8(file.readAll());
        }
        QCOMPARE(found, after);
    }

    // Adding /sub/x puts path separators into the new name, even though a folder sub exists. The
    // run renames nothing, reports the file by its name only and leaves it in place.
    void extensionWithSeparatorFails()
    {
        TestDir dir;
        const QString a = dir.createFile("a.txt");
        dir.createDir("sub");
        QStringList errors;
        ToolCallbacks callbacks;
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        QCOMPARE(runGroupRename({a}, "/sub/x", ExtensionRule::Add, callbacks), 0);
        QCOMPARE(errors, QStringList{"Unable to rename file a.txt"});
        QVERIFY(QFile::exists(a));
    }
};

TARNWICK_TEST_MAIN_CORE(TestGroupRename)
#include "tst_grouprename.moc"
