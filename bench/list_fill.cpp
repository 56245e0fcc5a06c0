// A shell list in details view, offscreen, on a folder of 100,000 files: the fill from
// FillList to OnFillComplete against `ls -lU` of the same folder, sorting by each column
// against std::sort of the names with the collator, the refresh after the change
// notification that one file was added against a full fill (alone and in the explorer
// window), the memory held per item, and the longest time the explorer window is frozen
// opening it against the fill.

#include "explorer/Child.h"
#include "shell/PTCustomListView.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "support/BenchProcess.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {
constexpr int ItemCount = 100000;
constexpr int Runs = 5;

QString prepareFolder()
{
    const QString folder =
        QDir::tempPath() + QStringLiteral("/tarnwick-bench-list-fill-%1").arg(ItemCount);
    QDir(folder).remove(QStringLiteral("added.txt"));
    if (QDir(folder).entryList(QDir::Files).size() == ItemCount)
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < ItemCount; ++i) {
        const QByteArray name =
            QFile::encodeName(folder) + "/file" + QByteArray::number(i) + ".txt";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return {};
        const QByteArray data(i % 512, 'x');
        const bool written = ::write(fd, data.constData(), std::size_t(data.size())) == data.size();
        ::close(fd);
        if (!written)
            return {};
    }
    return folder;
}

double timeLs(const QString& folder)
{
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    const qint64 start = bench::monotonicNanoseconds();
    ls.start(QStringLiteral("ls"), {QStringLiteral("-lU"), folder});
    ls.waitForFinished(-1);
    return double(bench::monotonicNanoseconds() - start) / 1e6;
}

double elapsedMs(qint64 start)
{
    return double(bench::monotonicNanoseconds() - start) / 1e6;
}

// The CPU time of the calling thread: unlike the elapsed time, it does not grow while other
// processes on a busy machine have the processor.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A fill of a large folder shows its items from the event loop: runs it until they are in.
void waitForItems(TPTCustomShellList& list)
{
    while (list.IsFilling())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Medians of the refresh that follows the notification of one added file: the list's own
// work, and the view's work on the UI thread that it causes until the events are handled.
struct OneFileAdded
{
    bool ok = false;
    double refresh = 0;
    double view = 0;
};

OneFileAdded timeOneFileAdded(TPTCustomShellList& list, const QString& added)
{
    const auto notified = [&] {
        for (const qint64 start = bench::monotonicNanoseconds();
             !list.RefreshPending() && elapsedMs(start) < 5000;)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return list.RefreshPending();
    };
    std::vector<double> refreshes, views;
    for (int run = 0; run < Runs; ++run) {
        const int shown = list.Count();
        QFile(added).open(QIODevice::WriteOnly);
        if (!notified()) {
            std::fprintf(stderr, "list_fill: no change notification for the added file\n");
            return {};
        }
        const qint64 start = bench::monotonicNanoseconds();
        list.FlushPending(false);
        refreshes.push_back(elapsedMs(start));
        const qint64 viewStart = bench::monotonicNanoseconds();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        views.push_back(elapsedMs(viewStart));
        if (list.Count() != shown + 1) {
            std::fprintf(stderr, "list_fill: the added file was not listed\n");
            return {};
        }
        QFile::remove(added);
        if (notified())
            list.FlushPending(false);
        QCoreApplication::processEvents();
    }
    return {true, bench::median(refreshes), bench::median(views)};
}

// Notes the first paint of a view once `ready` is true.
struct PaintWatch : QObject
{
    PaintWatch(QWidget* view, const bool& ready) : m_ready(ready)
    {
        view->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_ready)
            seen = true;
        return false;
    }
    bool seen = false;

private:
    const bool& m_ready;
};

void printOneFileAdded(const char* name, const OneFileAdded& times, double fill)
{
    const double total = times.refresh + times.view;
    std::printf("%s: %.1f ms (refresh %.1f ms, then the view's layout and repaint %.1f ms), "
                "%.1f%% of a full fill (goal: under 5%%)%s\n",
                name, total, times.refresh, times.view, 100 * total / fill,
                total < fill * 0.05 ? "" : "  ** above goal **");
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = prepareFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "list_fill: cannot create the test folder\n");
        return 1;
    }

    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    auto* list = new TPTShellList;
    list->SetOptions(list->Options() & ~(ptsloAutoFill | ptsloDynamicRefresh));
    list->resize(900, 700);
    list->show();
    QCoreApplication::processEvents();
    qint64 fillStart = 0;
    double fillCpuStart = 0;
    double lastFill = 0;
    double lastFillCpu = 0;
    list->OnFillStart = [&](TPTCustomShellList*) {
        fillStart = bench::monotonicNanoseconds();
        fillCpuStart = threadCpuMs();
    };
    list->OnFillComplete = [&](TPTCustomShellList*) {
        lastFill = elapsedMs(fillStart);
        lastFillCpu = threadCpuMs() - fillCpuStart;
    };
    list->Folder().SetPath(folder);
    waitForItems(*list);
    const double firstFill = lastFill;
    const double firstFillCpu = lastFillCpu;
    QCoreApplication::processEvents();
    const std::size_t held = mallinfo2().uordblks - before;
    std::printf("list_fill: %d items in %s\n", list->Count(), qPrintable(folder));
    std::printf("memory held per item (data, ids, model and view): %.1f bytes (goal: under 400)\n",
                double(held) / double(std::max(list->Count(), 1)));

    // The fill, and the first paint of the view after it.
    timeLs(folder);
    std::vector<double> fills, fillCpus, lsTimes, paints;
    for (int run = 0; run < Runs; ++run) {
        lsTimes.push_back(timeLs(folder));
        list->FillList();
        waitForItems(*list);
        fills.push_back(lastFill);
        fillCpus.push_back(lastFillCpu);
        const qint64 paint = bench::monotonicNanoseconds();
        list->DetailsView()->viewport()->repaint();
        paints.push_back(elapsedMs(paint));
    }
    bench::printRatio("fill (FillList to OnFillComplete) vs ls -lU", bench::median(fills),
                      bench::median(lsTimes), "ls -lU", 2.0);
    std::printf("fill CPU time on the UI thread: %.1f ms; the first fill of the new list: %.1f ms "
                "(CPU %.1f ms)\n",
                bench::median(fillCpus), firstFill, firstFillCpu);
    std::printf("first paint after the fill: %.1f ms\n", bench::median(paints));

    // Sorting by every column, against sorting the names alone with the collator.
    QStringList names;
    for (int row = 0; row < list->Count(); ++row)
        names << list->ItemData(row)->FileName();
    QCollator collator;
    collator.setNumericMode(true);
    std::vector<double> baseline;
    for (int run = 0; run < Runs; ++run) {
        QStringList shuffled = names;
        std::reverse(shuffled.begin(), shuffled.end());
        const qint64 start = bench::monotonicNanoseconds();
        std::sort(shuffled.begin(), shuffled.end(), collator);
        baseline.push_back(elapsedMs(start));
    }
    const double sortBaseline = bench::median(baseline);
    const char* columns[] = {"Name", "Size", "Type", "Modified"};
    for (int column = 0; column < 4; ++column) {
        std::vector<double> sorts;
        for (int run = 0; run < Runs; ++run) {
            list->SetSort(-(column + 1));
            const qint64 start = bench::monotonicNanoseconds();
            list->SetSort(column + 1);
            sorts.push_back(elapsedMs(start));
        }
        const double ours = bench::median(sorts);
        std::printf("sort by %s: %.1f ms (goal: under 200 ms), std::sort with the collator %.1f "
                    "ms, ratio %.2f%s\n",
                    columns[column], ours, sortBaseline, ours / sortBaseline,
                    ours < 200 ? "" : "  ** above goal **");
    }
    // By extension, through the explorer window's comparison of the paths' extensions.
    {
        TfrmChild child({});
        child.OpenFolder(folder);
        waitForItems(*child.List1);
        std::vector<double> sorts;
        for (int run = 0; run < Runs; ++run) {
            child.List1->SetSort(1);
            const qint64 start = bench::monotonicNanoseconds();
            child.List1->SetSort(0);
            sorts.push_back(elapsedMs(start));
        }
        const double ours = bench::median(sorts);
        std::printf("sort by extension: %.1f ms (goal: under 200 ms), ratio %.2f%s\n", ours,
                    ours / sortBaseline, ours < 200 ? "" : "  ** above goal **");
    }
    list->SetSort(1);

    // One file added: the refresh that follows the change notification, against a full fill.
    // The list watches its folder; once the notification has arrived, the refresh timer is
    // cut short and what it runs is timed, and then what the view does on the UI thread
    // because of it (laying the rows out again, repainting) until the events are handled.
    list->SetOptions(list->Options() | ptsloDynamicRefresh);
    const QString added = folder + QStringLiteral("/added.txt");
    const OneFileAdded alone = timeOneFileAdded(*list, added);
    if (!alone.ok)
        return 1;
    list->SetOptions(list->Options() & ~ptsloDynamicRefresh);
    // The full compare of the folder, which notifications without names still need.
    std::vector<double> rescans;
    for (int run = 0; run < Runs; ++run) {
        QFile(added).open(QIODevice::WriteOnly);
        const qint64 start = bench::monotonicNanoseconds();
        list->RefreshList();
        rescans.push_back(elapsedMs(start));
        QFile::remove(added);
        list->RefreshList();
    }
    const double fill = bench::median(fills);
    printOneFileAdded("refresh after the notification that one file was added", alone, fill);
    std::printf("full compare of the folder (RefreshList) after one file was added: %.1f ms, "
                "%.1f%% of a full fill\n",
                bench::median(rescans), 100 * bench::median(rescans) / fill);
    delete list;

    // The same in the explorer window, whose status bar counts the items and their bytes
    // after every refresh.
    {
        TfrmChild child({});
        child.show();
        QCoreApplication::processEvents();
        child.OpenFolder(folder);
        waitForItems(*child.List1);
        QCoreApplication::processEvents();
        const OneFileAdded inWindow = timeOneFileAdded(*child.List1, added);
        if (!inWindow.ok)
            return 1;
        printOneFileAdded("explorer window: refresh after the notification that one file was added",
                          inWindow, fill);
    }

    // The explorer window opening the folder the way a new window does: the tree walks down,
    // the list fills, the combo follows and the status bar sums the sizes, then the window
    // lays out and paints. A heartbeat timer of 1 ms finds the longest time the UI thread
    // did not get back to its event loop, from the navigation until the items are painted:
    // that is how long the window stays frozen. The time until the items are painted, the
    // list's own fill in it (OnFillStart to OnFillComplete) and the CPU time of the UI
    // thread are shown for information.
    std::vector<double> freezes, shownTimes, ownFills, openCpus;
    for (int run = 0; run < 3; ++run) {
        TfrmChild child({});
        child.show();
        QCoreApplication::processEvents();
        qint64 ownStart = 0;
        bool filled = false;
        const auto startNotice = child.List1->OnFillStart;
        child.List1->OnFillStart = [&](TPTCustomShellList* sender) {
            ownStart = bench::monotonicNanoseconds();
            if (startNotice)
                startNotice(sender);
        };
        const auto completeNotice = child.List1->OnFillComplete;
        child.List1->OnFillComplete = [&](TPTCustomShellList* sender) {
            ownFills.push_back(elapsedMs(ownStart));
            filled = true;
            if (completeNotice)
                completeNotice(sender);
        };
        PaintWatch painted(child.List1->DetailsView()->viewport(), filled);
        qint64 lastBeat = 0;
        double longest = 0;
        const auto beat = [&] {
            const qint64 now = bench::monotonicNanoseconds();
            longest = std::max(longest, double(now - lastBeat) / 1e6);
            lastBeat = now;
        };
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, beat);
        heartbeat.start();
        const qint64 start = bench::monotonicNanoseconds();
        const double cpuStart = threadCpuMs();
        lastBeat = start;
        child.OpenFolder(folder);
        // The heartbeat wakes the loop up at least every millisecond.
        while (!painted.seen && elapsedMs(start) < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        beat();
        if (!painted.seen || child.List1->Count() != ItemCount) {
            std::fprintf(stderr, "list_fill: the explorer window did not show the folder\n");
            return 1;
        }
        shownTimes.push_back(elapsedMs(start));
        openCpus.push_back(threadCpuMs() - cpuStart);
        freezes.push_back(longest);
    }
    const double freeze = bench::median(freezes);
    std::printf("explorer window opening the folder: longest freeze of the UI thread %.1f ms, "
                "%.2f times the list fill (goal: at most 1.00)%s\n",
                freeze, freeze / fill, freeze <= fill ? "" : "  ** above goal **");
    std::printf("explorer window opening the folder: items painted after %.1f ms (its list's own "
                "fill %.1f ms), CPU time of the UI thread %.1f ms\n",
                bench::median(shownTimes), bench::median(ownFills), bench::median(openCpus));
    return 0;
}
