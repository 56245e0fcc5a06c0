/*
 * Checks the main window's life cycle: the first start, the order of its start-up steps when shown
 * normally, minimized or never exposed, its dialogs, the limit of four explorer windows, tiling,
 * paste following the clipboard, the filter that turns uncaught exceptions into message boxes,
 * settings saved to the user.reg hive and read back, and closing on SIGTERM. init removes the hive
 * and routes every message box into m_messages, answering Ok. Most tests get an already shown
 * window from showMainWindow, while the start-up tests build TfrmMain themselves and call
 * createDialogs before showing it.
 */
#include "ShownMainWindow.h"
#include "TestEnvironment.h"
#include "app/About.h"
#include "app/FileFilters.h"
#include "app/MainForm.h"
#include "app/Splash.h"
#include "app/TarnwickApplication.h"
#include "explorer/Child.h"
#include "platform/MsgBox.h"
#include "platform/SilentAbort.h"
#include "platform/TerminationSignals.h"
#include "settings/TPFormSettings.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <stdexcept>

namespace {
// An object whose handling of a posted event throws what it was given.
class Thrower : public QObject
{
public:
    // Called when a User event arrives, so whatever it throws leaves event delivery and reaches
    // the application's error handling.
    std::function<void()> toThrow;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            toThrow();
        return QObject::event(event);
    }
};

QString hiveText()
{
    QFile hive(TestEnvironment::home() + "/.config/tarnwick/user.reg");
    // An unreadable file gives an empty string, so every contains check on it fails.
    return hive.open(QIODevice::ReadOnly) ? QString::fromUtf8(hive.readAll()) : QString();
}
} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT
    QStringList m_messages;

private slots:
    void init()
    {
        QFile::remove(TestEnvironment::home() + "/.config/tarnwick/user.reg");
        m_messages.clear();
        // Answering Ok keeps boxes from blocking, and collecting their texts lets errorFilter
        // compare what was shown.
        setMsgBoxHandler([this](QMessageBox& box) {
            m_messages.append(box.text());
            return MsgBoxResult::Ok;
        });
    }

    void firstStartOpensOneMaximizedWindow()
    {
        auto main = showMainWindow();
        // A maximized child adds its caption in brackets, as MDI frames do.
        QCOMPARE(main->windowTitle(), QString("Tarnwick - [/]"));
        QCOMPARE(main->ExplorerCount(), 1);
        QVERIFY(main->mdiArea()->subWindowList().first()->isMaximized());
        // A space means no arrangement has been applied yet.
        QCOMPARE(main->lastArrangement(), QChar(' '));
        QVERIFY(main->actNewWindow->isEnabled());
        QVERIFY(!main->actPreview->isChecked());
    }

    void frameShowsBeforeItsExplorerWindows()
    {
        TfrmMain main;
        main.createDialogs();
        QPointer<TfrmSplash> splash = new TfrmSplash;
        main.setSplash(splash);
        int countAtFrame = -1;
        bool splashAtFrame = false;
        // Runs at the moment frameShown is emitted and records the window count and whether the
        // splash still exists then.
        connect(&main, &TfrmMain::frameShown, &main, [&] {
            countAtFrame = main.ExplorerCount();
            splashAtFrame = !splash.isNull();
        });
        QSignalSpy frame(&main, &TfrmMain::frameShown);
        QSignalSpy shown(&main, &TfrmMain::formShown);
        main.show();
        // show returns before any explorer window exists, so the steps run later from the event
        // loop.
        QCOMPARE(main.ExplorerCount(), 0);
        // Waits up to two seconds for formShown, the signal at the end of the steps.
        QVERIFY(shown.wait(2000));
        QCOMPARE(frame.count(), 1);
        QCOMPARE(countAtFrame, 0);
        QVERIFY(splashAtFrame);
        // The steps then run in their order: the window restored, the splash gone last.
        QCOMPARE(main.ExplorerCount(), 1);
        QVERIFY(splash.isNull());
        // A second showing runs them no more.
        main.hide();
        // A second show emits formShown no more and adds no window.
        main.show();
        QTest::qWait(50);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(main.ExplorerCount(), 1);
    }

    void minimizedStartRunsItsStepsAtOnce()
    {
        TfrmMain main;
        main.createDialogs();
        QSignalSpy frame(&main, &TfrmMain::frameShown);
        QSignalSpy shown(&main, &TfrmMain::formShown);
        main.showMinimized();
        // Shown minimized, the frameShown and formShown steps run within showMinimized, before any
        // event processing.
        QCOMPARE(frame.count(), 1);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(main.ExplorerCount(), 1);
    }

    void unexposedFrameStillRunsItsSteps()
    {
        // Swallows every expose, as for a window mapped under others or on another workspace.
        class NoExpose : public QObject
        {
        protected:
            bool eventFilter(QObject*, QEvent* event) override
            {
                return event->type() == QEvent::Expose;
            }
        } noExpose;
        // Installed on the application, so the filter sees the expose events of every window.
        qApp->installEventFilter(&noExpose);
        TfrmMain main;
        main.createDialogs();
        // Not minimized, whatever an earlier test left in the settings: that runs the steps
        // at once.
        main.setWindowState(Qt::WindowNoState);
        QSignalSpy shown(&main, &TfrmMain::formShown);
        main.show();
        // Nothing has run right after show, but formShown still arrives within five seconds
        // without any expose.
        QCOMPARE(shown.count(), 0);
        QVERIFY(shown.wait(5000));
        // Removed before the checks, so a failure does not leave later tests without exposes.
        qApp->removeEventFilter(&noExpose);
        QCOMPARE(main.ExplorerCount(), 1);
    }

    void dialogsAreCreatedOnceInOrder()
    {
        auto main = showMainWindow();
        QStringList names;
        // Children are listed in the order they were added, so this also checks the order of
        // creation.
        for (QObject* child : main->children())
            if (auto* dialog = qobject_cast<QDialog*>(child))
                names.append(dialog->objectName());
        QCOMPARE(names, (QStringList{"frmFileFilters", "frmGoToFolder", "frmFileDate", "frmOptions",
                                     "frmEncrypt", "frmAbout", "frmZip", "frmGroupRename",
                                     "frmUnzip", "frmConvert", "frmFolderSize", "frmUserTools"}));
        QCOMPARE(main->frmFileFilters->windowTitle(), QString("Select File Filters"));
        QCOMPARE(main->frmAbout->windowTitle(), QString("About"));
        QVERIFY(!main->frmAbout->isVisible());
    }

    void newWindowStopsAtFourAndReturnsWhenOneCloses()
    {
        auto main = showMainWindow();
        for (int i = 0; i < 4; ++i)
            main->actNewWindow->trigger(); // the last is refused
        QCOMPARE(main->ExplorerCount(), 4);
        QVERIFY(!main->actNewWindow->isEnabled());
        main->explorerWindows().at(1)->close();
        // The close finishes through the event loop, hence the polling checks.
        QTRY_COMPARE(main->ExplorerCount(), 3);
        QTRY_VERIFY(main->actNewWindow->isEnabled());
        QCOMPARE(main->mdiArea()->subWindowList().size(), 3);
    }

    void arrangements_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QChar>("recorded");
        QTest::addColumn<bool>("rows");
        QTest::newRow("tile horizontal puts rows") << "actTileHoriz" << QChar('H') << true;
        QTest::newRow("tile vertical puts columns") << "actTileVert" << QChar('V') << false;
    }
    void arrangements()
    {
        QFETCH(QString, action);
        QFETCH(QChar, recorded);
        QFETCH(bool, rows);
        auto main = showMainWindow();
        main->actNewWindow->trigger();
        main->findChild<QAction*>(action)->trigger();
        QCOMPARE(main->lastArrangement(), recorded);
        // Adding a window after tiling tiles all three again.
        main->actNewWindow->trigger(); // re-applies the last arrangement
        const QList<QMdiSubWindow*> windows =
            main->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(windows.size(), 3);
        const QRect area = main->mdiArea()->viewport()->rect();
        for (int i = 0; i < 3; ++i) {
            const QRect frame = windows[i]->geometry();
            QVERIFY(!windows[i]->isMaximized());
            if (rows) {
                QCOMPARE(frame.width(), area.width());
                // Rows split the viewport height in thirds, so a height of 600 gives tops 0, 200
                // and 400.
                QCOMPARE(frame.top(), area.height() * i / 3);
            } else {
                QCOMPARE(frame.height(), area.height());
                // Columns split the width the same way, so a width of 900 gives lefts 0, 300 and
                // 600.
                QCOMPARE(frame.left(), area.width() * i / 3);
            }
        }
        main->actCascade->trigger();
        // Cascade records 'C' in place of the tiling letter.
        QCOMPARE(main->lastArrangement(), QChar('C'));
    }

    void pasteFollowsTheClipboard_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("files from another program")
            << "text/uri-list" << QByteArray("file:///tmp/x\r\n") << true;
        QTest::newRow("plain text") << "text/plain" << QByteArray("/tmp/x") << false;
    }
    void pasteFollowsTheClipboard()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, enabled);
        auto main = showMainWindow();
        auto* mime = new QMimeData;
        mime->setData(format, data);
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        // Called directly so the test does not wait for the clipboard's change signal.
        main->UpdatePasteEnabled();
        QCOMPARE(main->actPaste->isEnabled(), enabled);
    }

    void errorFilter()
    {
        auto main = showMainWindow();
        Thrower thrower;
        auto deliver = [&](std::function<void()> toThrow) {
            thrower.toThrow = std::move(toThrow);
            QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
            // Processing events delivers the posted event now, so the throw has happened before
            // the checks.
            QCoreApplication::processEvents();
        };
        deliver([] { throw std::runtime_error("Disk on fire"); });
        QCOMPARE(m_messages, QStringList{"Disk on fire"});
        deliver([] { Abort(); });
        // Neither the Abort call nor this message adds a box: the list still holds only the first
        // text.
        deliver([] { throw std::runtime_error("Access violation. Read of address 00000000"); });
        QCOMPARE(m_messages, QStringList{"Disk on fire"});
        QVERIFY(main->isVisible()); // the program goes on
    }

    void settingsSurviveARestart()
    {
        QRect normal;
        {
            auto main = showMainWindow();
            main->showNormal();
            main->setGeometry(40, 50, 640, 420);
            QCoreApplication::processEvents();
            // The normal geometry is taken before maximizing, to be compared after the restart.
            normal = main->geometry();
            main->showMaximized();
            QCoreApplication::processEvents();
            main->close();
        }
        const QString hive = hiveText();
        QVERIFY2(hive.contains("[Software\\Tarnwick\\frmMain]"), qPrintable(hive));
        // 0x3e8 is 1000, the MaxPreviewSize value read back at the end.
        QVERIFY(hive.contains("\"MaxPreviewSize\"=dword:000003e8"));
        QVERIFY(hive.contains("[Software\\Tarnwick\\frmMain\\frmMain\\Font]"));
        // This State value is saved while the window is maximized.
        QVERIFY(hive.contains("\"State\"=dword:00000002"));

        auto main = showMainWindow();
        QVERIFY(main->isMaximized());
        // Leaving the maximized state must bring back the saved normal geometry.
        main->showNormal();
        QCoreApplication::processEvents();
        QCOMPARE(main->geometry(), normal);
        QCOMPARE(main->settings()->SettingByName("MaxPreviewSize").AsInteger(), 1000);
    }

    void terminationSignalClosesAndSaves()
    {
        TerminationSignals termination;
        auto main = showMainWindow();
        connect(&termination, &TerminationSignals::terminationRequested, main.get(),
                &QWidget::close);
        ::raise(SIGTERM);
        QTRY_VERIFY(!main->isVisible());
        // The close saved the settings, one explorer window included.
        QVERIFY(hiveText().contains("\"NumChildren\"=dword:00000001"));
    }
};

int main(int argc, char** argv)
{
    // The environment is isolated before the application object is built.
    TestEnvironment::isolate();
    TarnwickApplication app(argc, argv);
    TestMainForm test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainform.moc"
