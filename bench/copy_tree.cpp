// Speed of the file-operation engine against cp -a, measured in the same run: a tree of
// 20,000 small files and one 1 GiB file, each copied into an empty folder. The tree lives
// in $TARNWICK_BENCH_DIR (default /tmp) and is deleted afterwards.
#include "support/BenchProcess.h"

#include "platform/FileOperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int smallFiles = 20000;
constexpr int filesPerFolder = 100;
constexpr qint64 bigFileBytes = qint64(1) << 30;
constexpr int rounds = 3;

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
    QDir().mkpath(root + QStringLiteral("/big"));
    writeFile(root + QStringLiteral("/big/one.bin"), block, bigFileBytes);
}

// Settles dirty pages so that one run's write-back does not land in the next one's time.
void settle()
{
    ::sync();
}

double timeEngine(const QString& source, const QString& target)
{
    QDir().mkpath(target);
    settle();
    Quiet quiet;
    FileOperation operation(FileOpKind::Copy, {QFile::encodeName(source)},
                            QFile::encodeName(target), quiet);
    const qint64 start = bench::monotonicNanoseconds();
    if (!operation.run())
        std::exit(1);
    return double(bench::monotonicNanoseconds() - start) / 1e6;
}

double timeCp(const QString& source, const QString& target)
{
    QDir().mkpath(target);
    settle();
    const qint64 start = bench::monotonicNanoseconds();
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, target}) != 0)
        std::exit(1);
    return double(bench::monotonicNanoseconds() - start) / 1e6;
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
    std::vector<double> oursSmall, cpSmall, oursBig, cpBig, oursAll, cpAll;
    for (int round = 0; round < rounds; ++round) {
        for (const char* part : {"small", "big"}) {
            const QString source = root + QStringLiteral("/src/") + QLatin1String(part);
            const double ours = timeEngine(source, root + QStringLiteral("/ours"));
            const double cp = timeCp(source, root + QStringLiteral("/cp"));
            (qstrcmp(part, "small") == 0 ? oursSmall : oursBig).push_back(ours);
            (qstrcmp(part, "small") == 0 ? cpSmall : cpBig).push_back(cp);
            QDir(root + QStringLiteral("/ours")).removeRecursively();
            QDir(root + QStringLiteral("/cp")).removeRecursively();
        }
        oursAll.push_back(oursSmall.back() + oursBig.back());
        cpAll.push_back(cpSmall.back() + cpBig.back());
    }
    bench::printRatio("copy_tree 20,000 small files", bench::median(oursSmall),
                      bench::median(cpSmall), "cp -a", 1.15);
    bench::printRatio("copy_tree 1 GiB file", bench::median(oursBig), bench::median(cpBig), "cp -a",
                      1.15);
    bench::printRatio("copy_tree whole tree", bench::median(oursAll), bench::median(cpAll), "cp -a",
                      1.15);
    QDir(root).removeRecursively();
    return 0;
}
