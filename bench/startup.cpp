// Time from process start to the main window being shown, against a minimal Qt program that
// shows one empty window, both started fresh as child processes in the same run.
#include "app/Startup.h"
#include "app/MainForm.h"
#include "support/BenchProcess.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
void reportShown()
{
    std::printf("shown %lld\n", static_cast<long long>(bench::monotonicNanoseconds()));
    std::fflush(stdout);
}

int runMinimalWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(782, 515);
    window.show();
    QTimer::singleShot(0, &app, [&app] {
        reportShown();
        app.quit();
    });
    return app.exec();
}

int runProgram(int argc, char** argv)
{
    return runTarnwick(argc, argv, [](TfrmMain&) {
        reportShown();
        QCoreApplication::quit();
    });
}

// Starts this program in the given mode and returns milliseconds from the start to "shown".
double timeChild(const QString& mode, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    const qint64 started = bench::monotonicNanoseconds();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    child.waitForFinished(60000);
    const QByteArray output = child.readAllStandardOutput();
    const qsizetype at = output.indexOf("shown ");
    if (at < 0) {
        std::fprintf(stderr, "startup: %s did not report its window\n%s\n", qPrintable(mode),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    const qint64 shown = output.mid(at + 6).trimmed().toLongLong();
    return double(shown - started) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--minimal")
        return runMinimalWindow(argc, argv);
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

    std::vector<double> ours, baseline;
    const int rounds = 7;
    for (int round = 0; round < rounds; ++round) {
        baseline.push_back(timeChild("--minimal", environment));
        ours.push_back(timeChild("--tarnwick", environment));
    }
    bench::printRatio("startup (median of 7, offscreen)", bench::median(ours),
                      bench::median(baseline), "minimal Qt window", 1.5);
    return 0;
}
