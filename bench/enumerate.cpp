// Enumerating a folder of 100,000 files through the namespace (names, attributes, sizes)
// against `ls -lU` on the same folder, and the memory held per enumerated item.

#include "platform/ItemId.h"
#include "platform/ShellFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {
constexpr int ItemCount = 100000;

QString prepareFolder()
{
    const QString folder =
        QDir::tempPath() + QStringLiteral("/tarnwick-bench-enumerate-%1").arg(ItemCount);
    // A folder left by an earlier run is reused only if it holds exactly ItemCount files. Any
    // other count rebuilds it from scratch.
    if (QDir(folder).entryList(QDir::Files).size() == ItemCount)
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < ItemCount; ++i) {
        const QByteArray name =
            QFile::encodeName(folder) + "/file" + QByteArray::number(i) + ".txt";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        // An empty path tells main that the folder could not be prepared.
        if (fd < 0)
            return {};
        // File sizes cycle through 0 to 511 bytes, so file0 is empty and file513 holds one byte.
        const QByteArray data(i % 512, 'x');
        if (::write(fd, data.constData(), std::size_t(data.size())) != data.size()) {
            ::close(fd);
            return {};
        }
        ::close(fd);
    }
    return folder;
}

double timeLs(const QString& folder)
{
    QProcess ls;
    // ls output is discarded so that printing to a terminal does not count. The measured time
    // still includes starting the process.
    ls.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    ls.start(QStringLiteral("ls"), {QStringLiteral("-lU"), folder});
    ls.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Keeps every item id alive and sums names, sizes and attribute bits, so that the memory measured
// afterwards includes the items and each queried result is used.
struct Enumerated
{
    std::vector<IdListPtr> items;
    quint64 totalSize = 0;
    std::size_t nameChars = 0;
    std::uint32_t attributeBits = 0;
};

// What a list fill asks of every item: the item, its attributes, its name and its size.
bool enumerate(const QString& folderPath, Enumerated& out)
{
    PItemIDList list = nullptr;
    if (FAILED(SHGetDesktopFolder()->ParseDisplayName(folderPath, list)))
        return false;
    IdListPtr absolute(list);
    std::shared_ptr<ShellFolder> folder;
    std::unique_ptr<EnumIdList> items;
    if (FAILED(SHBindToFolder(absolute.get(), folder)) ||
        FAILED(folder->EnumObjects(SHCONTF::FOLDERS | SHCONTF::NONFOLDERS | SHCONTF::INCLUDEHIDDEN,
                                   items)))
        return false;
    PItemIDList item = nullptr;
    // The loop stops at the first result other than S_OK, whether that is the end of the folder or
    // an error.
    while (items->Next(item) == S_OK) {
        out.items.emplace_back(item);
        PCItemIDList one = item;
        std::uint32_t bits = 0xF20B0000u;
        // bits goes in as the attribute mask asked for and is read back after the call. It is
        // OR'ed into the result so the answer is used.
        folder->GetAttributesOf(1, &one, bits);
        out.attributeBits |= bits;
        QString name;
        folder->GetDisplayNameOf(item, SHGDN::INFOLDER, name);
        out.nameChars += std::size_t(name.size());
        ItemIdView view;
        // Only items that decode contribute a size; the others add nothing to totalSize.
        if (DecodeItemId(item, view))
            out.totalSize += view.stat.size;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = prepareFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "enumerate: cannot create the test folder\n");
        return 1;
    }
    // Warm the caches for both sides.
    timeLs(folder);
    {
        Enumerated warm;
        enumerate(folder, warm);
    }

    double best = 1e18;
    double bestLs = 1e18;
    std::size_t count = 0;
    // Five rounds alternate ls with the enumeration, and each side keeps its fastest time.
    for (int run = 0; run < 5; ++run) {
        bestLs = std::min(bestLs, timeLs(folder));
        Enumerated result;
        QElapsedTimer timer;
        timer.start();
        if (!enumerate(folder, result))
            return 1;
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        count = result.items.size();
    }

    // malloc_trim releases free heap first. uordblks counts bytes in chunks that are in use, so
    // the difference below is what the live result holds.
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    std::size_t held = 0;
    {
        Enumerated result;
        enumerate(folder, result);
        // The difference is read while result is still in scope, before its items are freed.
        held = mallinfo2().uordblks - before;
        count = result.items.size();
    }

    std::printf("enumerate: %zu items in %s\n", count, qPrintable(folder));
    std::printf("namespace (names, attributes, sizes): %.1f ms\n", best);
    std::printf("ls -lU baseline:                      %.1f ms\n", bestLs);
    std::printf("ratio namespace / ls -lU: %.2f (goal: at most 1.0)\n", best / bestLs);
    std::printf("memory held per item: %.1f bytes (goal: at most 160)\n",
                double(held) / double(std::max<std::size_t>(count, 1)));
    return 0;
}
