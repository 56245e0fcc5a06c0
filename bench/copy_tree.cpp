// Speed of the file-operation engine against cp -a, measured in the same run: a tree of
// 20,000 small files and one 1 GiB file, each copied into an empty folder, and 2,000 small
// files of one folder copied as separately selected items. The tree lives in
// $TARNWICK_BENCH_DIR (default /tmp) and is deleted afterwards.
//
// The two take turns going first, so that neither always meets the write-back the other
// left behind. Besides the elapsed time, the processor time each spent (user and system)
// is compared, which leaves out time spent waiting for the disk or for other programs;
// both still vary with other work on the machine, hence the median of several rounds and
// the load average printed with them.
#include "support/BenchProcess.h"

#include "platform/FileOperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr int smallFiles = 20000;
constexpr int filesPerFolder = 100;
constexpr int selectedFiles = 2000;
constexpr qint64 bigFileBytes = qint64(1) << 30;
constexpr int rounds = 7;

class Quiet : public FileOpHandler
{
public:
    void progressed(const FileOpProgress&) override {}
    ConflictChoice conflict(const FileConflict&, bool&) override { return ConflictChoice::Cancel; }
    void failed(const QString& name, const QString& reason) override
    {
        std::fprintf(stderr, "copy_tree: %s: %s\n", qPrintable(name), qPrintable(reason));
        std::exit(1);
    }
};

void writeFile(const QString& path, const QByteArray& block, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (qint64 done = 0; fd >= 0 && done < size;) {
        const qint64 chunk = std::min<qint64>(size - done, block.size());
        if (::write(fd, block.constData(), chunk) != chunk)
            break;
        done += chunk;
    }
    if (fd < 0 || ::close(fd) != 0) {
        std::fprintf(stderr, "copy_tree: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

void buildTree(const QString& root)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 31 + i / 4093);
    for (int i = 0; i < smallFiles; ++i) {
        const QString folder = QStringLiteral("%1/small/d%2").arg(root).arg(i / filesPerFolder);
        if (i % filesPerFolder == 0)
            QDir().mkpath(folder);
        writeFile(QStringLiteral("%1/f%2.txt").arg(folder).arg(i), block, (i * 397) % 8192);
    }
    QDir().mkpath(root + QStringLiteral("/selected"));
    for (int i = 0; i < selectedFiles; ++i)
        writeFile(QStringLiteral("%1/selected/f%2.txt").arg(root).arg(i), block, (i * 397) % 8192);
    QDir().mkpath(root + QStringLiteral("/big"));
    writeFile(root + QStringLiteral("/big/one.bin"), block, bigFileBytes);
}

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

double milliseconds(const timeval& time)
{
    return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
}

double cpuMs(const rusage& usage)
{
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// Settles dirty pages so that one run's write-back does not land in the next one's time.
void settle()
{
    ::sync();
}

Timing timeEngine(const QList<QByteArray>& sources, const QString& target)
{
    QDir().mkpath(target);
    settle();
    Quiet quiet;
    FileOperation operation(FileOpKind::Copy, sources, QFile::encodeName(target), quiet);
    rusage before{};
    rusage after{};
    ::getrusage(RUSAGE_SELF, &before);
    const qint64 start = bench::monotonicNanoseconds();
    if (!operation.run())
        std::exit(1);
    const qint64 end = bench::monotonicNanoseconds();
    ::getrusage(RUSAGE_SELF, &after);
    return {double(end - start) / 1e6, cpuMs(after) - cpuMs(before)};
}

Timing timeCp(const QList<QByteArray>& sources, const QString& target)
{
    QDir().mkpath(target);
    settle();
    const QByteArray to = QFile::encodeName(target);
    char cp[] = "cp";
    char archive[] = "-a";
    std::vector<char*> arguments{cp, archive};
    for (const QByteArray& source : sources)
        arguments.push_back(const_cast<char*>(source.constData()));
    arguments.push_back(const_cast<char*>(to.constData()));
    arguments.push_back(nullptr);
    const qint64 start = bench::monotonicNanoseconds();
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, arguments.data(), environ) != 0 ||
        ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
    return {double(bench::monotonicNanoseconds() - start) / 1e6, cpuMs(usage)};
}

void printLoad(const char* when)
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (file.open(QIODevice::ReadOnly))
        std::printf("copy_tree: load average %s: %s", when, file.readLine().constData());
}

Timing operator+(const Timing& a, const Timing& b)
{
    return {a.wallMs + b.wallMs, a.cpuMs + b.cpuMs};
}

// One timing per round for each side.
struct Series
{
    std::vector<Timing> ours;
    std::vector<Timing> cp;
};

double median(const std::vector<Timing>& runs, double Timing::*field)
{
    std::vector<double> values;
    for (const Timing& run : runs)
        values.push_back(run.*field);
    return bench::median(values);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray base = qgetenv("TARNWICK_BENCH_DIR");
    char pattern[4096];
    std::snprintf(pattern, sizeof pattern, "%s/tarnwick-copy-tree-XXXXXX",
                  base.isEmpty() ? "/tmp" : base.constData());
    if (!::mkdtemp(pattern))
        return 1;
    const QString root = QString::fromLocal8Bit(pattern);
    buildTree(root + QStringLiteral("/src"));
    QList<QByteArray> selected;
    for (int i = 0; i < selectedFiles; ++i)
        selected << QFile::encodeName(QStringLiteral("%1/src/selected/f%2.txt").arg(root).arg(i));
    struct Part
    {
        const char* name;
        QList<QByteArray> sources;
        Series series;
    };
    Part parts[] = {
        {"20,000 small files", {QFile::encodeName(root + QStringLiteral("/src/small"))}, {}},
        {"1 GiB file", {QFile::encodeName(root + QStringLiteral("/src/big"))}, {}},
        {"2,000 selected files", selected, {}}};
    Series whole;
    printLoad("before");
    for (int round = 0; round < rounds; ++round) {
        for (Part& part : parts) {
            Timing ours;
            Timing cp;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + round) % 2 == 0)
                    ours = timeEngine(part.sources, root + QStringLiteral("/ours"));
                else
                    cp = timeCp(part.sources, root + QStringLiteral("/cp"));
            }
            part.series.ours.push_back(ours);
            part.series.cp.push_back(cp);
            QDir(root + QStringLiteral("/ours")).removeRecursively();
            QDir(root + QStringLiteral("/cp")).removeRecursively();
        }
        // The whole tree: the small files and the big one.
        whole.ours.push_back(parts[0].series.ours.back() + parts[1].series.ours.back());
        whole.cp.push_back(parts[0].series.cp.back() + parts[1].series.cp.back());
    }
    printLoad("after");
    const std::pair<const char*, const Series*> lines[] = {{parts[0].name, &parts[0].series},
                                                           {parts[1].name, &parts[1].series},
                                                           {"whole tree", &whole},
                                                           {parts[2].name, &parts[2].series}};
    for (const auto& [field, measure] :
         {std::pair{&Timing::wallMs, ""}, std::pair{&Timing::cpuMs, ", processor time"}})
        for (const auto& [name, series] : lines)
            bench::printRatio(qPrintable(QStringLiteral("copy_tree %1%2")
                                             .arg(QLatin1String(name), QLatin1String(measure))),
                              median(series->ours, field), median(series->cp, field), "cp -a",
                              1.15);
    QDir(root).removeRecursively();
    return 0;
}
