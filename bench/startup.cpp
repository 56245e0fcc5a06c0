// Time from process start to the main window being shown, against a minimal Qt program that
// shows one empty window, both started fresh as child processes in the same run. "Shown" is
// the same moment in both: the window has handled its first expose (painted and flushed).
// The program's explorer window is restored after its frame is shown; the time until that
// window has been filled is printed as well, against the same minimal window, and so is the
// minimal window with one line of text.
#include "app/Startup.h"
#include "app/MainForm.h"
#include "support/BenchProcess.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {
void report(const char* moment)
{
    std::printf("%s %lld\n", moment, static_cast<long long>(bench::monotonicNanoseconds()));
    std::fflush(stdout);
}

// Reports once the watched window has handled its first expose.
class FirstExpose : public QObject
{
public:
    explicit FirstExpose(std::function<void()> then) : m_then(std::move(then)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, m_then, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// The baseline: one empty window. With `text`, the window shows one line of text as well,
// which makes Qt load fontconfig and a font before the first expose: the part of any
// window with a menu bar that the empty window does not pay (printed for information).
int runMinimalWindow(int argc, char** argv, bool text)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(782, 515);
    if (text)
        new QLabel(QStringLiteral("File  Edit  View  Tools  Window  Help"), &window);
    FirstExpose exposed([&app] {
        report("shown");
        app.quit();
    });
    window.winId();
    window.windowHandle()->installEventFilter(&exposed);
    window.show();
    return app.exec();
}

int runProgram(int argc, char** argv)
{
    return runTarnwick(argc, argv, [](TfrmMain& frmMain) {
        // Emitted from a call queued after the frame's first expose, as the minimal window's
        // report is; the explorer window is restored right after it.
        QObject::connect(&frmMain, &TfrmMain::frameShown, &frmMain, [] { report("shown"); });
        QObject::connect(
            &frmMain, &TfrmMain::formShown, &frmMain,
            [] {
                report("filled");
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    });
}

struct Timing
{
    double shown = 0;
    double filled = 0;
};

qint64 moment(const QByteArray& output, const QByteArray& name)
{
    const qsizetype at = output.indexOf(name + ' ');
    if (at < 0)
        return -1;
    const qsizetype end = output.indexOf('\n', at);
    return output.mid(at + name.size() + 1, end - at - name.size() - 1).trimmed().toLongLong();
}

// Starts this program in the given mode and returns milliseconds from the start to the
// moments it reports.
Timing timeChild(const QString& mode, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    const qint64 started = bench::monotonicNanoseconds();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    child.waitForFinished(60000);
    const QByteArray output = child.readAllStandardOutput();
    const qint64 shown = moment(output, "shown");
    if (shown < 0) {
        std::fprintf(stderr, "startup: %s did not report its window\n%s\n", qPrintable(mode),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    const qint64 filled = moment(output, "filled");
    return {double(shown - started) / 1e6, double((filled < 0 ? shown : filled) - started) / 1e6};
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--minimal")
        return runMinimalWindow(argc, argv, false);
    if (argc > 1 && QByteArray(argv[1]) == "--minimal-text")
        return runMinimalWindow(argc, argv, true);
    if (argc > 1 && QByteArray(argv[1]) == "--tarnwick")
        return runProgram(argc, argv);

    QCoreApplication app(argc, argv);
    // Settings go to a private folder; the first, uncounted round writes them, as a user's
    // earlier session would have.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    environment.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    timeChild("--tarnwick", environment);
    timeChild("--minimal", environment);
    timeChild("--minimal-text", environment);

    std::vector<double> shown, filled, baseline, withText;
    const int rounds = 7;
    for (int round = 0; round < rounds; ++round) {
        baseline.push_back(timeChild("--minimal", environment).shown);
        withText.push_back(timeChild("--minimal-text", environment).shown);
        const Timing ours = timeChild("--tarnwick", environment);
        shown.push_back(ours.shown);
        filled.push_back(ours.filled);
    }
    bench::printRatio("startup, main window shown (median of 7, offscreen)", bench::median(shown),
                      bench::median(baseline), "minimal Qt window", 1.5);
    const double fill = bench::median(filled);
    std::printf("startup, restored explorer window filled (median of 7, offscreen): ours %.1f ms, "
                "minimal Qt window shown %.1f ms, ratio %.2f (for information, no goal)\n",
                fill, bench::median(baseline), fill / bench::median(baseline));
    const double text = bench::median(withText);
    std::printf("startup, minimal Qt window with one line of text shown (median of 7, offscreen): "
                "%.1f ms, ratio %.2f to the empty window; ours to it %.2f (for information, no "
                "goal)\n",
                text, text / bench::median(baseline), bench::median(shown) / text);
    return 0;
}
