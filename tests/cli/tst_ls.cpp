/*
 * Tests the ls command of tarnwick-cli, which prints one tab-separated line per entry of a folder.
 * run calls runCli in process with "ls" already supplied; names keeps the first column of each
 * line so that sort orders can be compared. Fixed sizes and modification times set with utimensat
 * make the orders under each --sort column predictable. Other tests check the column layout,
 * escaping of control characters in names, and the exit codes: 1 for a folder that cannot be
 * listed and 2 for bad usage.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "cli/CliCommands.h"

#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>

class TestLs : public QObject
{
    Q_OBJECT
    int run(const QStringList& arguments, QString* out, QString* err = nullptr)
    {
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        const int status =
            runCli(QStringList{"tarnwick-cli", "ls"} + arguments, outStream, errStream);
        outStream.flush();
        errStream.flush();
        *out = outText;
        if (err)
            *err = errText;
        return status;
    }

    static QStringList names(const QString& out)
    {
        QStringList result;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            result << line.section('\t', 0, 0);
        return result;
    }

    static void setModified(const QString& path, qint64 seconds)
    {
        // The two timespecs set the access and modification times to the same number of seconds
        // since the epoch.
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

private slots:
    // A fixed English (US) locale keeps the size and date texts from varying with the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void sortOrders_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("order");
        // By name, the folder comes first, and b2.png comes before b10.txt because digit runs are
        // compared as numbers.
        QTest::newRow("name") << QStringList{} << QStringList{"sub", "b2.png", "b10.txt", "c.txt"};
        QTest::newRow("name descending")
            << QStringList{"--desc"} << QStringList{"c.txt", "b10.txt", "b2.png", "sub"};
        // Sizes ascend from c.txt (1 byte) through b2.png (2000) to b10.txt (5000), with the
        // folder ahead of them.
        QTest::newRow("size") << QStringList{"--sort=size"}
                              << QStringList{"sub", "c.txt", "b2.png", "b10.txt"};
        // Times ascend from 1000000000 to 1300000000, so the folder falls between b2.png and
        // b10.txt in this order.
        QTest::newRow("modified") << QStringList{"--sort=modified"}
                                  << QStringList{"b2.png", "sub", "b10.txt", "c.txt"};
        // "folder", then "plain text document" before "PNG image" (case does not count).
        QTest::newRow("type") << QStringList{"--sort=type"}
                              << QStringList{"sub", "b10.txt", "c.txt", "b2.png"};
    }
    void sortOrders()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, order);
        TestDir dir;
        dir.createFile("b10.txt", QByteArray(5000, 'x'));
        dir.createFile("b2.png", QByteArray(2000, 'x'));
        dir.createFile("c.txt", "1");
        dir.createDir("sub");
        setModified(dir.path("b2.png"), 1000000000);
        setModified(dir.path("sub"), 1100000000);
        setModified(dir.path("b10.txt"), 1200000000);
        setModified(dir.path("c.txt"), 1300000000);
        QString out;
        QCOMPARE(run(options + QStringList{dir.path()}, &out), 0);
        QCOMPARE(names(out), order);
    }

    void columns()
    {
        TestDir dir;
        dir.createFile("data.txt", QByteArray(1500, 'x'));
        dir.createDir("folder");
        QString out;
        QCOMPARE(run({dir.path()}, &out), 0);
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QStringList folder = lines[0].split('\t');
        const QStringList file = lines[1].split('\t');
        QCOMPARE(folder.size(), 4);
        QCOMPARE(folder[0], QString("folder"));
        QCOMPARE(folder[1], QString()); // folders have no size text
        QCOMPARE(file[0], QString("data.txt"));
        // 1500 bytes shows as 2KB, so the fraction of a kilobyte is not dropped.
        QCOMPARE(file[1], QString("2KB"));
        QVERIFY(!file[2].isEmpty());
        QVERIFY(!file[3].isEmpty());
    }

    void hostileNamesStayOnOneLine()
    {
        TestDir dir;
        dir.createFiles({"two\nlines", "-rf", "tab\there"});
        QString out;
        QCOMPARE(run({dir.path()}, &out), 0);
        // A newline or a tab inside a name is printed as a backslash escape, so every entry stays
        // on one line and in one column.
        QCOMPARE(names(out), QStringList({"-rf", "tab\\there", "two\\nlines"}));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder")
            << QStringList{"/no/such/folder"} << 1 << "cannot list '/no/such/folder'";
        QTest::newRow("no path") << QStringList{} << 2 << "usage: tarnwick-cli ls";
        QTest::newRow("bad column")
            << QStringList{"--sort=colour", "/"} << 2 << "unknown sort column 'colour'";
        QTest::newRow("two paths") << QStringList{"/", "/tmp"} << 2 << "usage: tarnwick-cli ls";
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QString out;
        QString err;
        QCOMPARE(run(arguments, &out, &err), status);
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    void fileIsNoFolder()
    {
        TestDir dir;
        QString out;
        QString err;
        // A path to a file rather than a folder is a runtime failure (1), not a usage error.
        QCOMPARE(run({dir.createFile("plain.txt")}, &out, &err), 1);
        QVERIFY(err.contains("cannot list"));
    }
};

TARNWICK_TEST_MAIN_CORE(TestLs)
#include "tst_ls.moc"
