/*
 * Tests the sizes, encrypt, decrypt, rename-ext, touch and destroy commands of tarnwick-cli
 * through runCli. run captures the exit status and both output streams in an Output, and
 * StandardInput makes the given bytes the process's standard input for the length of one command,
 * which feeds pass phrases and yes/no answers. Exit codes follow one scheme throughout: 0 on
 * success, 1 when some file could not be handled, 2 for a usage error or a check that fails before
 * any file is touched. Each test also checks the files on disk afterwards.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "cli/CliCommands.h"
#include "tools/FolderSizeScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {
// Puts text on the standard input for the duration of one command.
class StandardInput
{
public:
    // The real standard input is kept with dup so the destructor can put it back.
    explicit StandardInput(const QByteArray& text) : m_saved(::dup(STDIN_FILENO))
    {
        int ends[2];
        // The whole text is written before the command reads any of it, so it must fit in the
        // pipe's buffer.
        if (::pipe(ends) != 0 || ::write(ends[1], text.constData(), size_t(text.size())) < 0)
            qFatal("cannot feed the standard input");
        ::close(ends[1]);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
    }
    ~StandardInput()
    {
        ::dup2(m_saved, STDIN_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

struct Output
{
    // Stays -1 only if runCli never returned.
    int status = -1;
    QString out;
    QString err;
};

Output run(const QStringList& arguments, const QByteArray& input = {})
{
    // Every call replaces standard input, even with no input, so a command that reads it never
    // blocks on the terminal.
    const StandardInput feed(input);
    Output output;
    QTextStream out(&output.out), err(&output.err);
    output.status = runCli(QStringList{"tarnwick-cli"} + arguments, out, err);
    out.flush();
    err.flush();
    return output;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // Returns the marker text for a missing file, so a comparison fails with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestToolCommands : public QObject
{
    Q_OBJECT
private slots:
    void sizes()
    {
        TestDir dir;
        // The comma in the folder name tests CSV quoting, by comparing the written file to
        // scanFolderSizes' own toCsv output.
        dir.createFile("top/a,b/x", "12345");
        dir.createFile("top/y", "12");
        const QString csv = dir.path("report.csv");
        const Output output = run({"sizes", dir.path("top"), "--csv", csv});
        QCOMPARE(output.status, 0);
        QVERIFY2(output.out.startsWith("Folder Sizes - " + dir.path("top") + "\n"),
                 qPrintable(output.out));
        // Two folders are counted: top and the one under it.
        QVERIFY(output.out.contains(" Total: 2 folders"));
        QCOMPARE(readAll(csv), scanFolderSizes(dir.path("top")).toCsv());
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("sizes without folder") << QStringList{"sizes"} << "no folder given";
        QTest::newRow("sizes csv without file")
            << QStringList{"sizes", "/", "--csv"} << "--csv needs a file name";
        QTest::newRow("encrypt without destination")
            << QStringList{"encrypt", "f"} << "no destination folder";
        QTest::newRow("decrypt without files")
            << QStringList{"decrypt", "--to", "/tmp"} << "no files given";
        QTest::newRow("rename without extension")
            << QStringList{"rename-ext"} << "no extension given";
        QTest::newRow("touch without date") << QStringList{"touch", "f"} << "no date given";
        QTest::newRow("touch with a bad date")
            << QStringList{"touch", "--date", "2020-13-01 00:00:00", "f"} << "not a date";
        QTest::newRow("destroy unknown option")
            << QStringList{"destroy", "--force", "f"} << "unknown option --force";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Output output = run(arguments);
        QCOMPARE(output.status, 2);
        QVERIFY2(output.err.contains(message), qPrintable(output.err));
        // The usage text shown is the one for the subcommand named first.
        QVERIFY(output.err.contains("usage: tarnwick-cli " + arguments.first()));
    }

    void encryptAndDecrypt()
    {
        TestDir dir;
        const QString source = dir.createFile("plain/letter.txt", "Dear reader");
        dir.createDir("sealed");
        const QString kept = dir.createFile("opened/letter.txt", "keep");

        Output output =
            run({"encrypt", "--to", dir.path("sealed"), "--password-stdin", source}, "Secret\n");
        QCOMPARE(output.status, 0);
        QCOMPARE(output.out, QString("1 files encrypted\n"));
        // The sealed file is the 11 bytes of "Dear reader" plus 32 more.
        QCOMPARE(QFileInfo(dir.path("sealed/letter.txt")).size(), 32 + 11);

        const QString sealed = dir.path("sealed/letter.txt");
        output =
            run({"decrypt", "--to", dir.path("opened"), "--password-stdin", sealed}, "secret\n");
        QCOMPARE(output.status, 1);
        QCOMPARE(output.out, QString("0 files decrypted\n"));
        QCOMPARE(output.err, "Unable to decrypt file " + sealed +
                                 "\n\nEither it is not an encrypted file,\n"
                                 "or the decryption key is incorrect\n");
        QCOMPARE(readAll(kept), QByteArray("keep"));

        // The trailing CR LF is removed from the pass phrase, so "Secret" matches, and the file
        // already in the destination is overwritten.
        output =
            run({"decrypt", "--to", dir.path("opened"), "--password-stdin", sealed}, "Secret\r\n");
        QCOMPARE(output.status, 0);
        QCOMPARE(readAll(kept), QByteArray("Dear reader"));
    }

    void encryptChecks_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty pass phrase")
            << "out" << QByteArray("\n") << "You must enter an encryption key";
        // A completely empty input gives a different message from a blank line.
        QTest::newRow("no pass phrase") << "out" << QByteArray() << "no pass phrase";
        QTest::newRow("source folder") << "in" << QByteArray("k\n")
                                       << "Destination folder cannot be the same as source folder";
        QTest::newRow("missing folder") << "nowhere" << QByteArray("k\n") << "not a folder";
    }
    void encryptChecks()
    {
        QFETCH(QString, destination);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        TestDir dir;
        const QString source = dir.createFile("in/f", "data");
        dir.createDir("out");
        const Output output =
            run({"encrypt", "--to", dir.path(destination), "--password-stdin", source}, input);
        QCOMPARE(output.status, 2);
        QVERIFY2(output.err.contains(message), qPrintable(output.err));
        // All these checks fail with status 2 before the source is read or anything is written.
        QCOMPARE(readAll(source), QByteArray("data"));
        QVERIFY(!QFile::exists(dir.path("out/f")));
    }

    void renameExtension()
    {
        TestDir dir;
        const QString a = dir.createFile("a.txt");
        const QString b = dir.createFile("b.txt");
        dir.createFile("b.doc", "exists");
        // a.txt becomes a.doc, but b.txt is not renamed because b.doc already exists; that single
        // failure makes the status 1.
        Output output = run({"rename-ext", ".doc", a, b});
        QCOMPARE(output.status, 1);
        QCOMPARE(output.out, QString("Files renamed: 1\n"));
        QCOMPARE(output.err, QString("Unable to rename file b.txt\n"));
        // --add appends the extension rather than replacing it, and the leading dot may be left
        // out: a.doc becomes a.doc.bak.
        output = run({"rename-ext", "--add", "bak", dir.path("a.doc")});
        QCOMPARE(output.status, 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"a.doc.bak", "b.doc", "b.txt"}));
        QCOMPARE(readAll(dir.path("b.doc")), QByteArray("exists"));
    }

    void touch()
    {
        TestDir dir;
        const QString file = dir.createFile("f");
        const QString folder = dir.createDir("folder");
        const QDateTime folderTime = QFileInfo(folder).lastModified();
        Output output = run({"touch", "--date", "2019-05-06 07:08:09", file, folder});
        QCOMPARE(output.status, 0);
        // The seconds come out as 8 when 9 was asked for, so odd seconds are taken down to an even
        // value.
        QCOMPARE(QFileInfo(file).lastModified(), QDateTime(QDate(2019, 5, 6), QTime(7, 8, 8)));
        // Folders are skipped: the folder's time does not change.
        QCOMPARE(QFileInfo(folder).lastModified(), folderTime);
        // 2100 is outside the allowed years, and the file is left as it is with status 1.
        output = run({"touch", "--date", "2100-01-01 00:00:00", file});
        QCOMPARE(output.status, 1);
        QCOMPARE(output.err, QString("File dates can only be set to the years 1980 to 2099\n"));
        output = run({"touch", "--date", "2019-05-06 07:08:09", dir.path("missing")});
        QCOMPARE(output.status, 1);
        // The message names only the file name, not the whole path.
        QCOMPARE(output.err, QString("Unable to set date/time for file missing\n"));
    }

    void destroy_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<bool>("linkedGone");
        // Without --yes there are two questions: one to confirm the destruction, then one for the
        // file with another hard link.
        QTest::newRow("no") << QStringList() << QByteArray("n\n") << 1 << false << false;
        QTest::newRow("no answer") << QStringList() << QByteArray() << 1 << false << false;
        QTest::newRow("yes, keep the linked file")
            << QStringList() << QByteArray("y\nn\n") << 1 << true << false;
        QTest::newRow("yes to both")
            << QStringList() << QByteArray("yes\ny\n") << 0 << true << true;
        QTest::newRow("--yes") << QStringList{"--yes"} << QByteArray() << 0 << true << true;
    }
    void destroy()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, answers);
        QFETCH(int, status);
        QFETCH(bool, fileGone);
        QFETCH(bool, linkedGone);
        TestDir dir;
        const QString file = dir.createFile("file", "data");
        const QString linked = dir.createFile("linked", "shared");
        QCOMPARE(::link(QFile::encodeName(linked).constData(),
                        QFile::encodeName(dir.path("twin")).constData()),
                 0);
        const QString folder = dir.createDir("folder");
        const Output output =
            run(QStringList{"destroy"} + options + QStringList{file, linked, folder}, answers);
        QCOMPARE(output.status, status);
        if (options.isEmpty())
            QVERIFY2(output.err.startsWith("You have selected 2 files to destroy.\n"),
                     qPrintable(output.err));
        QCOMPARE(QFile::exists(file), !fileGone);
        QCOMPARE(QFile::exists(linked), !linkedGone);
        QCOMPARE(readAll(dir.path("twin")),
                 linkedGone ? QByteArray("XXXXXX") : QByteArray("shared"));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

TARNWICK_TEST_MAIN_CORE(TestToolCommands)
#include "tst_toolcommands.moc"
