/*
 * Tests that the set of explorer child windows survives closing and reopening the main form
 * through the stored settings. Each test starts from an empty user registry hive, builds windows
 * through the New Window and view actions, closes the form so it saves, then opens a fresh form
 * and compares what comes back. WindowShape records one child's normal bounds, minimized and
 * maximized flags and list view style, so a whole set can be compared in one QCOMPARE. storeCount
 * writes a chosen window count straight into the settings, which lets the tests feed in counts the
 * form would never save itself.
 */
#include "ShownMainWindow.h"
#include "TestEnvironment.h"
#include "app/MainForm.h"
#include "app/TarnwickApplication.h"
#include "explorer/Child.h"
#include "platform/Registry.h"
#include "settings/TPFormSettings.h"
#include "shell/ShellList.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
// One child window as saved: bounds are always the normal bounds, even for a minimized or
// maximized window, and view holds the list's ViewStyle value.
struct WindowShape
{
    QRect bounds;
    bool minimized;
    bool maximized;
    int view;
    bool operator==(const WindowShape&) const = default;
};

QDebug operator<<(QDebug debug, const WindowShape& shape)
{
    return debug << shape.bounds << shape.minimized << shape.maximized << shape.view;
}

// QTest looks up this overload to print both sides when a QCOMPARE of shapes fails; it frees the
// returned buffer with delete[], which matches qstrdup.
char* toString(const WindowShape& shape)
{
    QString text;
    QDebug(&text) << shape;
    return qstrdup(qPrintable(text));
}
} // namespace

class TestWindowSet : public QObject
{
    Q_OBJECT

    static QList<WindowShape> shapes(TfrmMain& main)
    {
        // Reading shapes also changes them, because every minimized or maximized child is left in
        // its normal state, so this should be called last.
        QList<WindowShape> result;
        for (TfrmChild* child : main.explorerWindows()) {
            auto* window = qobject_cast<QMdiSubWindow*>(child->parentWidget());
            // A minimized or maximized window is compared by the bounds it returns to.
            const bool minimized = window->isMinimized();
            const bool maximized = window->isMaximized();
            if (minimized || maximized) {
                window->showNormal();
                // Lets the state change take effect before geometry() is read.
                QCoreApplication::processEvents();
            }
            result.append({window->geometry(), minimized, maximized, child->List1->ViewStyle()});
        }
        return result;
    }

    static void storeCount(int count)
    {
        // Written when the window goes, after its own pre-save step.
        TfrmMain main;
        // The lambda runs inside SaveSettings, so it overwrites NumChildren after the form has
        // filled in its own value; main is captured by reference and also serves as the
        // connection's context.
        connect(main.settings(), &TPSettings::OnPreSave, &main, [&main, count] {
            main.settings()->SettingByName("NumChildren").setAsInteger(count);
        });
        main.settings()->SaveSettings();
    }

private slots:
    void init()
    {
        // Deleting the hive file and dropping the shared store makes every test start with no
        // stored windows.
        QFile::remove(RegistryStore::userHivePath());
        RegistryStore::resetShared();
    }

    void threeWindowsComeBack()
    {
        QList<WindowShape> before;
        {
            auto main = showMainWindow();
            // The form opens with one child, so two triggers give three windows, created in the
            // order that windows[] indexes.
            main->actNewWindow->trigger();
            main->actNewWindow->trigger();
            const QList<QMdiSubWindow*> windows =
                main->mdiArea()->subWindowList(QMdiArea::CreationOrder);
            windows[0]->showNormal();
            windows[0]->setGeometry(10, 20, 300, 200);
            windows[1]->setGeometry(40, 30, 320, 240);
            // actList changes the view of the active child only, so the second window becomes
            // vsList and the other two stay vsReport.
            main->mdiArea()->setActiveSubWindow(windows[1]);
            main->actList->trigger();
            windows[2]->setGeometry(60, 70, 350, 210);
            windows[2]->showMinimized();
            QCoreApplication::processEvents();
            // The folder shown at exit is not kept.
            main->explorerWindows()[0]->Tree1->SetCurrentPath(TestEnvironment::home());
            main->close();
            // The third shape shows minimized as true with the bounds set before minimizing, since
            // shapes() reads it after showNormal.
            before = {{QRect(10, 20, 300, 200), false, false, TPTCustomShellList::vsReport},
                      {QRect(40, 30, 320, 240), false, false, TPTCustomShellList::vsList},
                      {QRect(60, 70, 350, 210), true, false, TPTCustomShellList::vsReport}};
        }
        auto main = showMainWindow();
        QCOMPARE(main->ExplorerCount(), 3);
        // The tree path set before closing is not restored; every child opens at "/".
        for (TfrmChild* child : main->explorerWindows())
            QCOMPARE(child->Tree1->SelectedPath(), QString("/"));
        // Three windows is still under the limit of four, so New Window stays enabled.
        QVERIFY(main->actNewWindow->isEnabled());
        QCOMPARE(shapes(*main), before);
    }

    void maximizedWindowKeepsItsNormalBounds()
    {
        QRect normal;
        {
            auto main = showMainWindow();
            main->actNewWindow->trigger();
            auto* window = main->mdiArea()->subWindowList(QMdiArea::CreationOrder).first();
            window->setGeometry(15, 25, 330, 220);
            window->showMaximized();
            QCoreApplication::processEvents();
            main->close();
        }
        auto main = showMainWindow();
        const QList<WindowShape> restored = shapes(*main);
        // Two children: the one the form opens with and the one added here; only the first in
        // creation order was maximized.
        QCOMPARE(restored.size(), 2);
        QVERIFY(restored[0].maximized);
        QCOMPARE(restored[0].bounds, QRect(15, 25, 330, 220));
    }

    void fourWindowsDisableNewWindow()
    {
        {
            auto main = showMainWindow();
            // Together with the one the form opens with, three triggers make four windows, the
            // most the form allows.
            for (int i = 0; i < 3; ++i)
                main->actNewWindow->trigger();
            main->close();
        }
        auto main = showMainWindow();
        QCOMPARE(main->ExplorerCount(), 4);
        QVERIFY(!main->actNewWindow->isEnabled());
    }

    void closeBeforeTheRestoreKeepsTheWindowSet()
    {
        {
            auto main = showMainWindow();
            main->actNewWindow->trigger();
            main->actNewWindow->trigger();
            main->close();
        }
        {
            // Closed as soon as shown: the stored windows were never restored, so the stored
            // set is still the one to keep.
            TfrmMain main;
            // This form is shown without going through showMainWindow, so no stored windows are
            // created and the count is 0; closing it must leave the saved count of 3 alone.
            main.createDialogs();
            main.show();
            QCOMPARE(main.ExplorerCount(), 0);
            main.close();
        }
        auto main = showMainWindow();
        QCOMPARE(main->ExplorerCount(), 3);
    }

    void storedCount_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("restored");
        // A stored 7 is capped at four windows, while 0 and -2 both fall back to a single window.
        QTest::newRow("more than four restores four") << 7 << 4;
        QTest::newRow("nothing open at exit gives one window") << 0 << 1;
        QTest::newRow("a damaged count gives one window") << -2 << 1;
    }
    void storedCount()
    {
        QFETCH(int, stored);
        QFETCH(int, restored);
        storeCount(stored);
        auto main = showMainWindow();
        QCOMPARE(main->ExplorerCount(), restored);
        // New Window is enabled only while fewer than four windows are open, so it is off just for
        // the first row.
        QCOMPARE(main->actNewWindow->isEnabled(), restored < 4);
    }

    void savesCountAndClosedPreview()
    {
        {
            auto main = showMainWindow();
            main->actNewWindow->trigger();
            main->close();
        }
        TfrmMain main;
        // One child at start plus one added gives the stored count of 2.
        QCOMPARE(main.settings()->SettingByName("NumChildren").AsInteger(), 2);
        QCOMPARE(main.settings()->SettingByName("PreviewOpen").AsBoolean(), false);
        // The numbered keys follow the window order, so State1 and View2 belong to the first and
        // second windows.
        QCOMPARE(main.settings()->SettingByName("State1").AsInteger(), 0);
        QCOMPARE(main.settings()->SettingByName("View2").AsInteger(),
                 int(TPTCustomShellList::vsReport));
    }
};

int main(int argc, char** argv)
{
    // Runs before the application object exists so that the application only ever sees the test's
    // isolated environment.
    TestEnvironment::isolate();
    TarnwickApplication app(argc, argv);
    TestWindowSet test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowset.moc"
