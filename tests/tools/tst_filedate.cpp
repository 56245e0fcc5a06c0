/*
 * Checks how a date and time is packed into a 32-bit value, and the tool that sets a file's
 * modification time. The packing cases fix the bit layout: the year counted from 1980 in the top
 * seven bits, then month, day, hour, minute and seconds halved. They also show that odd seconds
 * are lost when the value is unpacked. The tool cases create files in a TestDir, set their times
 * with setTimes, and run runFileDate with an error callback that collects messages. They then
 * check the reported errors and the times left on disk.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "tools/FileDate.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Sets both times directly: a time given to TestDir::createFile does not survive the flush
// of the file's data on close.
void setTimes(const QString& path, const QDateTime& moment)
{
    // Entry 0 is the access time and entry 1 the modification time. Zero nanoseconds keep the
    // stored time to whole seconds, which the lastModified comparisons rely on.
    const struct timespec times[2] = {{time_t(moment.toSecsSinceEpoch()), 0},
                                      {time_t(moment.toSecsSinceEpoch()), 0}};
    // AT_FDCWD resolves a relative path from the working directory, and flag 0 follows symbolic
    // links. A failing QCOMPARE returns only from this helper.
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}
} // namespace

class TestFileDate : public QObject
{
    Q_OBJECT
private slots:
    void packing_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<quint32>("packed");
        QTest::addColumn<QDateTime>("stored");
        const QDateTime odd(QDate(2024, 3, 9), QTime(10, 15, 37));
        // 37 seconds packs as 37 / 2 = 18 in the low five bits and unpacks as 36. The year field
        // holds 2024 - 1980 = 44.
        QTest::newRow("odd seconds round down")
            << odd
            << quint32((44u << 25) | (3u << 21) | (9u << 16) | (10u << 11) | (15u << 5) | 18u)
            << QDateTime(QDate(2024, 3, 9), QTime(10, 15, 36));
        const QDateTime first(QDate(1980, 1, 1), QTime(0, 0, 0));
        // Year field 0, month 1, day 1 and midnight leave only the month and day bits set, and an
        // even second survives the round trip unchanged.
        QTest::newRow("first day") << first << quint32((1u << 21) | (1u << 16)) << first;
        const QDateTime last(QDate(2099, 12, 31), QTime(23, 59, 59));
        // 2099 gives year field 119, and 59 seconds packs as 29 and comes back as 58.
        QTest::newRow("last moment")
            << last
            << quint32((119u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u)
            << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 58));
    }
    void packing()
    {
        QFETCH(QDateTime, moment);
        QFETCH(quint32, packed);
        QFETCH(QDateTime, stored);
        // packFileDate returns an optional, so this comparison also shows an in-range moment is
        // not refused.
        QCOMPARE(packFileDate(moment), std::optional<quint32>(packed));
        QCOMPARE(unpackFileDate(packed), stored);
    }

    void outOfRange_data()
    {
        QTest::addColumn<QDateTime>("moment");
        // One second before the first moment that can be packed, and the first moment after the
        // last one.
        QTest::newRow("1979") << QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59));
        QTest::newRow("2100") << QDateTime(QDate(2100, 1, 1), QTime(0, 0, 0));
    }
    void outOfRange()
    {
        QFETCH(QDateTime, moment);
        QCOMPARE(packFileDate(moment), std::nullopt);
        TestDir dir;
        const QDateTime before(QDate(2001, 2, 3), QTime(4, 5, 6));
        const QString file = dir.createFile("f", "x");
        setTimes(file, before);
        QStringList errors;
        ToolCallbacks callbacks;
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        // An unpackable moment gives one error message, a result of 0, and the file's earlier time
        // left in place.
        QCOMPARE(runFileDate({file}, moment, callbacks), 0);
        QCOMPARE(errors, QStringList{"File dates can only be set to the years 1980 to 2099"});
        QCOMPARE(QFileInfo(file).lastModified(), before);
    }

    // Unwritable and missing files are reported by name; the others change, and only their
    // modification time.
    void setsModificationTime()
    {
        TestDir dir;
        const QString a = dir.createFile("a.txt", "a");
        const QString readOnly = dir.createFile("locked.txt", "b");
        // Owner read only, so setting this file's time is expected to fail.
        QFile::setPermissions(readOnly, QFile::ReadOwner);
        const QString c = dir.createFile("c.txt", "c");
        // A known access time lets the final stat check show that only the modification time
        // changed.
        setTimes(a, QDateTime::fromSecsSinceEpoch(1000000000));

        QStringList errors;
        ToolCallbacks callbacks;
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        const QDateTime moment(QDate(2021, 6, 30), QTime(10, 15, 37));
        // Four paths, two of which fail. The error messages name only the base name and come in
        // the order the paths were given.
        QCOMPARE(runFileDate({a, readOnly, dir.path("missing"), c}, moment, callbacks), 2);
        QCOMPARE(errors, QStringList({"Unable to set date/time for file locked.txt",
                                      "Unable to set date/time for file missing"}));
        // The moment as it comes back after packing: 37 seconds become 36.
        const QDateTime stored(QDate(2021, 6, 30), QTime(10, 15, 36));
        QCOMPARE(QFileInfo(a).lastModified(), stored);
        QCOMPARE(QFileInfo(c).lastModified(), stored);
        QVERIFY(QFileInfo(readOnly).lastModified() != stored);
        struct stat info;
        QCOMPARE(stat(QFile::encodeName(a).constData(), &info), 0);
        // st_atim is the access time, still the value set before the run.
        QCOMPARE(qint64(info.st_atim.tv_sec), qint64(1000000000));
    }
};

TARNWICK_TEST_MAIN_CORE(TestFileDate)
#include "tst_filedate.moc"
