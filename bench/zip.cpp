// Times tarnwick-cli zip and unzip against Info-ZIP on a generated mixed set of about 200 MB,
// and the listing of a 100,000-entry archive against unzip -Z1. Both sides run as programs.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <sys/resource.h>
#include <zlib.h>

namespace {
QTextStream out(stdout);

// Creates any missing parent folders first; a failed open or a short write stops the program
// through qFatal.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Picks words at random, each followed by a space, or by a newline in one case out of 12, until
// size is reached, then truncates to exactly size. The extra 64 bytes reserved cover the last word
// and separator running past the end.
QByteArray text(QRandomGenerator& random, qsizetype size)
{
    static const char* words[] = {"archive",  "folder",   "window", "entry",    "listing",
                                  "the",      "of",       "and",    "compress", "volume",
                                  "explorer", "preview",  "disk",   "name",     "size",
                                  "date",     "settings", "value",  "tree"};
    QByteArray data;
    data.reserve(size + 64);
    while (data.size() < size) {
        data += words[random.bounded(int(std::size(words)))];
        data += random.bounded(12) == 0 ? '\n' : ' ';
    }
    data.truncate(size);
    return data;
}

// Fills size / 4 random words; any trailing bytes when size is not a multiple of 4 stay zero,
// which never happens for the 4 MiB used here.
QByteArray noise(QRandomGenerator& random, qsizetype size)
{
    QByteArray data(size, '\0');
    random.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    return data;
}

// compress2 writes a zlib stream at level 6 into a buffer of compressBound's worst-case size,
// which is then cut to the length it reports.
QByteArray gzipped(const QByteArray& data)
{
    uLongf length = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 6);
    packed.resize(qsizetype(length));
    return packed;
}

// Text, program binaries, already compressed data and random data.
qint64 makeMixedSet(const QString& root)
{
    // The fixed seed makes the generated files the same on every run; only the copied libraries
    // depend on the machine.
    QRandomGenerator random(2024);
    qint64 total = 0;
    // 2000 files of 1000 to 30,999 bytes, placed 100 to a folder in d0 to d19.
    for (int i = 0; i < 2000; ++i) { // small text files
        const QByteArray data = text(random, 1000 + random.bounded(30000));
        writeFile(QString("%1/docs/d%2/note%3.txt").arg(root).arg(i / 100).arg(i), data);
        total += data.size();
    }
    for (int i = 0; i < 6; ++i) { // large text files
        const QByteArray data = text(random, 8 << 20);
        writeFile(QString("%1/logs/big%2.log").arg(root).arg(i), data);
        total += data.size();
    }
    // Copies shared libraries of at least 64 KiB until the set reaches 110 MiB. The check comes
    // before each file, so the last one can pass that mark; if the folder is missing, nothing is
    // copied and the random files fill the gap.
    QDirIterator libraries("/usr/lib/x86_64-linux-gnu", {"*.so*"}, QDir::Files);
    while (libraries.hasNext() && total < (110LL << 20)) { // binaries
        QFile library(libraries.next());
        if (library.size() < (64 << 10) || !library.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = library.readAll();
        writeFile(root + "/bin/" + QFileInfo(library).fileName(), data);
        total += data.size();
    }
    for (int i = 0; i < 20; ++i) { // already compressed
        const QByteArray data = gzipped(text(random, 6 << 20));
        writeFile(QString("%1/packed/p%2.gz").arg(root).arg(i), data);
        total += data.size();
    }
    // 4 MiB random files until the total reaches 200 MiB, so the set ends less than 4 MiB above
    // that.
    for (int i = 0; total < (200LL << 20); ++i) { // random
        const QByteArray data = noise(random, 4 << 20);
        writeFile(QString("%1/random/r%2.bin").arg(root).arg(i), data);
        total += data.size();
    }
    return total;
}

// Little-endian, as every ZIP field is.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v));
    put16(b, quint16(v >> 16));
}

// An archive of many empty stored entries, written directly.
void makeManyEntries(const QString& path, int count)
{
    // data collects local headers and names in order, and central is built alongside and appended
    // once all entries are written.
    QByteArray data, central;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QString("folder%1/entry%2.txt").arg(i / 1000).arg(i).toUtf8();
        const quint32 offset = quint32(data.size());
        // The fields the local and central headers share: version needed 1.0, no flags, method 0
        // (stored), a fixed DOS time and date, and CRC and both sizes zero, which fits empty
        // contents, followed by the name length and no extra field.
        auto header = [&](QByteArray& b) {
            put16(b, 10);
            put16(b, 0);
            put16(b, 0);
            put32(b, (45u << 25) | (1u << 21) | (1u << 16));
            put32(b, 0);
            put32(b, 0);
            put32(b, 0);
            put16(b, quint16(name.size()));
            put16(b, 0);
        };
        put32(data, 0x04034B50);
        header(data);
        data += name;
        put32(central, 0x02014B50);
        // Version made by: host 3 (Unix) in the high byte, 30 in the low.
        put16(central, (3 << 8) | 30);
        header(central);
        // Comment length, disk number start and internal attributes, all zero.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // Unix mode 0100644 (regular file, rw-r--r--) in the high 16 bits of the external
        // attributes.
        put32(central, 0100644u << 16);
        put32(central, offset);
        central += name;
    }
    const quint32 centralOffset = quint32(data.size());
    data += central;
    // More than 65,535 entries: the counts go in a Zip64 end record.
    const quint64 zip64End = quint64(data.size());
    // The Zip64 end record. 44 is the count of bytes after the size field, the version fields say
    // 4.5, and disk numbers are zero.
    put32(data, 0x06064B50);
    put32(data, 44);
    put32(data, 0);
    put16(data, (3 << 8) | 45);
    put16(data, 45);
    put32(data, 0);
    put32(data, 0);
    // Entries on this disk, then the total, each as a 64-bit value written as low and high halves.
    for (int i = 0; i < 2; ++i) {
        put32(data, quint32(count));
        put32(data, 0);
    }
    put32(data, quint32(central.size()));
    put32(data, 0);
    put32(data, centralOffset);
    put32(data, 0);
    // The Zip64 locator: the disk that holds the Zip64 end record, that record's 64-bit offset,
    // and one disk in all.
    put32(data, 0x07064B50);
    put32(data, 0);
    put32(data, quint32(zip64End));
    put32(data, 0);
    put32(data, 1);
    // The classic end record puts 0xFFFF in both entry counts, so readers take the counts from the
    // Zip64 record.
    put32(data, 0x06054B50);
    put32(data, 0);
    put16(data, 0xFFFF);
    put16(data, 0xFFFF);
    put32(data, quint32(central.size()));
    put32(data, centralOffset);
    put16(data, 0);
    writeFile(path, data);
}

// RUSAGE_CHILDREN counts only children that have ended and been waited for, adding user and system
// time.
double childCpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of the last timed run: on a busy machine the wall-clock ratio says less.
double lastCpu = 0;

// Seconds a program takes; standard output is discarded.
double timed(const QString& program, const QStringList& arguments, const QString& folder)
{
    // The difference between readings taken before and after gives the CPU time of this one child,
    // since it is waited for before the second reading.
    const double cpuBefore = childCpuSeconds();
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    lastCpu = childCpuSeconds() - cpuBefore;
    return seconds;
}

// Keeps the fastest of runs; the 1e9 start is above any real time.
double best(int runs, const QString& program, const QStringList& arguments, const QString& folder)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, timed(program, arguments, folder));
    return fastest;
}

void report(const char* what, double ours, double theirs, double goal)
{
    // The negative field width left-aligns the label in 34 columns.
    out << QString("%1  ours %2 s  baseline %3 s  ratio %4  (goal <= %5)\n")
               .arg(what, -34)
               .arg(ours, 0, 'f', 3)
               .arg(theirs, 0, 'f', 3)
               .arg(ours / theirs, 0, 'f', 3)
               .arg(goal, 0, 'f', 1);
    out.flush();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // tarnwick-cli is looked up in ../src/cli, relative to the folder that holds this benchmark.
    const QString cli =
        QDir(QCoreApplication::applicationDirPath()).filePath("../src/cli/tarnwick-cli");
    if (!QFileInfo::exists(cli))
        qFatal("build tarnwick-cli first: %s", qPrintable(cli));
    QTemporaryDir work;
    const QString root = work.path();
    const qint64 total = makeMixedSet(root + "/set");
    out << "mixed set: " << (total >> 20) << " MiB in " << root << "/set\n";

    // Each archive is built only once. lastCpu is copied right away because the next timed call
    // overwrites it.
    const double infoZip = timed("zip", {"-9", "-r", "-q", "ref.zip", "set"}, root);
    const double infoZipCpu = lastCpu;
    const double ours = timed(cli, {"zip", "-9", "-r", "-p", "ours.zip", "set"}, root);
    report("zip -9 -r (baseline zip -9 -r -q)", ours, infoZip, 0.6);
    // Cores busy is CPU seconds over wall seconds: 8 s of CPU in 2 s gives 4.00.
    out << QString("  processor time: ours %1 s (%2 cores busy on average), Info-ZIP %3 s (%4)\n")
               .arg(lastCpu, 0, 'f', 1)
               .arg(lastCpu / ours, 0, 'f', 2)
               .arg(infoZipCpu, 0, 'f', 1)
               .arg(infoZipCpu / infoZip, 0, 'f', 2);
    // Percent by which our archive is larger: 101 MB against 100 MB gives 1.000, and a smaller
    // archive gives a negative value.
    const double growth = 100.0 * (double(QFileInfo(root + "/ours.zip").size()) /
                                       double(QFileInfo(root + "/ref.zip").size()) -
                                   1);
    out << QString(
               "archive size: ours %1 bytes, Info-ZIP %2 bytes, difference %3% (goal <= 0.5%)\n")
               .arg(QFileInfo(root + "/ours.zip").size())
               .arg(QFileInfo(root + "/ref.zip").size())
               .arg(growth, 0, 'f', 3);

    // Both sides test Info-ZIP's archive, so the archives being read are the same.
    report("test (baseline unzip -t -q)", best(2, cli, {"unzip", "-t", "ref.zip"}, root),
           best(2, "unzip", {"-t", "-q", "ref.zip"}, root), 1.0);
    // Separate folders, and -o because the second of the two runs extracts over the first one's
    // files.
    const double theirsExtract = best(2, "unzip", {"-q", "-o", "ref.zip", "-d", "x1"}, root);
    const double oursExtract = best(2, cli, {"unzip", "-o", "-d", "x2", "ref.zip"}, root);
    report("extract (baseline unzip -q -o)", oursExtract, theirsExtract, 1.0);

    makeManyEntries(root + "/many.zip", 100000);
    // unzip -Z1 prints only the entry names, the leanest listing it has.
    report("list 100,000 entries (unzip -Z1)", best(5, cli, {"unzip", "-l", "many.zip"}, root),
           best(5, "unzip", {"-Z1", "many.zip"}, root), 1.5);
    return 0;
}
