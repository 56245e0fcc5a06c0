// The clipboard as other X11 programs see it, on a private Xvfb server.
#include "ShownMainWindow.h"
#include "TestDir.h"
#include "TestMain.h"
#include "app/MainForm.h"
#include "platform/FileVerbs.h"
#include "platform/MsgBox.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QClipboard>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Starts Xvfb before the application object exists and points Qt's X11 platform at it; the
// tests skip when Xvfb or xclip is missing.
class PrivateXServer
{
public:
    // Does nothing, and leaves running() false, unless both programs are on the PATH, the pipe
    // opens, and Xvfb reports a display number made only of digits.
    PrivateXServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            return;
        // Xvfb's -displayfd writes the display number it picked to this descriptor, followed by a
        // newline; the parent reads it from ready[0].
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // The server ends with the test, however the test ends, and keeps its output to
            // itself so that it never holds the test runner's pipes open.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "1024x768x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string number;
        char c = 0;
        // When fork failed, m_pid is -1 and nothing is read, so number stays empty and the
        // constructor returns early.
        while (m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            return;
        const std::string display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // The X11 platform would otherwise reach for the desktop session's bus.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // This is set only after DISPLAY and the platform variables are in place.
        m_running = true;
    }
    ~PrivateXServer()
    {
        // A forked server is stopped and reaped whether or not it ever reported a display.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_running; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

// As a namespace-scope object it is constructed during static initialization, before the
// application object is made in main, so Qt picks up DISPLAY and the xcb platform.
PrivateXServer xServer;

// Runs xclip while our event loop answers its selection requests.
QByteArray xclipOutput(const QStringList& arguments)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    QSignalSpy finished(&xclip, &QProcess::finished);
    // QSignalSpy::wait runs the event loop while it waits, so this process can answer xclip's
    // request for the selection it owns; a blocking waitForFinished would leave xclip unanswered
    // until the timeout.
    if (!finished.wait(5000))
        return "<xclip did not finish>";
    return xclip.readAllStandardOutput();
}
} // namespace

class TestX11Clipboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TfrmMain> showMain(const QString& folder)
    {
        auto main = showMainWindow();
        main->Tree1->SetCurrentPath(folder);
        return main;
    }

private slots:
    void init()
    {
        if (!xServer.running())
            QSKIP("Xvfb or xclip is not installed");
        // Clearing the clipboard keeps one test's data from showing up in the next.
        QGuiApplication::clipboard()->clear();
    }

    void copyOffersTheFormatsOfOtherFileManagers()
    {
        TestDir dir;
        dir.createFiles({"one", "two", "three"});
        auto main = showMain(dir.path());
        // Every row except "three" is selected, so only one and two are copied.
        for (int row = 0; row < main->List1->Count(); ++row)
            main->List1->SetSelected(row, main->List1->ItemData(row)->FileName() != "three");
        main->actCopy->trigger();
        const QByteArray targets = xclipOutput({"-selection", "clipboard", "-t", "TARGETS", "-o"});
        QVERIFY2(targets.contains("text/uri-list\n"), targets.constData());
        QVERIFY2(targets.contains("x-special/gnome-copied-files\n"), targets.constData());
        const QByteArray one = "file://" + QFile::encodeName(dir.path("one"));
        const QByteArray two = "file://" + QFile::encodeName(dir.path("two"));
        // The GNOME format is the word copy and then one URI per line, with no newline after the
        // last one.
        QCOMPARE(
            xclipOutput({"-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-o"}),
            "copy\n" + one + "\n" + two);
        // text/uri-list separates entries with CRLF and ends the last entry with CRLF too.
        QCOMPARE(xclipOutput({"-selection", "clipboard", "-t", "text/uri-list", "-o"}),
                 one + "\r\n" + two + "\r\n");
    }

    void uriListFromAnotherProgramPastes()
    {
        TestDir dir;
        const QString source = dir.createFile("elsewhere/from xclip.txt", "outside");
        dir.createDir("target");
        auto main = showMain(dir.path("target"));
        QProcess xclip;
        // With -quiet, xclip stays in the foreground and keeps serving the selection until it is
        // killed by the guard below.
        xclip.start(QStringLiteral("xclip"),
                    {"-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i"});
        // A line starting with # is a comment in uri-list and has to be skipped; the path is
        // percent-encoded, with "/" kept, because the file name has a space.
        xclip.write("# put there by xclip\r\nfile://" +
                    QFile::encodeName(source).toPercentEncoding("/") + "\r\n");
        xclip.closeWriteChannel();
        const auto stopXclip = qScopeGuard([&xclip] {
            xclip.kill();
            xclip.waitForFinished();
        });
        // The check is retried because xclip needs time to take ownership of the clipboard.
        QTRY_VERIFY(platform::ClipboardHasFiles());
        main->UpdatePasteEnabled();
        QVERIFY(main->actPaste->isEnabled());
        QStringList messages;
        // Any message box raised by the paste is recorded and answered Ok instead of waiting for a
        // user; the handler is removed right after.
        setMsgBoxHandler([&](QMessageBox& box) {
            messages << box.text();
            return int(MsgBoxResult::Ok);
        });
        main->actPaste->trigger();
        setMsgBoxHandler({});
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QFile pasted(dir.path("target/from xclip.txt"));
        QVERIFY(pasted.open(QIODevice::ReadOnly));
        QCOMPARE(pasted.readAll(), QByteArray("outside"));
        // Because the source file is still there, the paste copied rather than moved.
        QVERIFY(QFileInfo::exists(source));
    }
};

TARNWICK_TEST_MAIN(TestX11Clipboard)
#include "tst_x11clipboard.moc"
