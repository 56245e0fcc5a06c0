/*
 * Checks right-button dragging in item views. TRightDragGesture decides from presses, moves and
 * releases whether a right press becomes a context menu or a drag, and TRightDragFilter applies
 * that decision to a viewport's events. QueryContinueDrag decides whether a drag in progress goes
 * on, drops or is cancelled. The filter tests use FilteredView, which sends mouse events to the
 * window so the platform's context menu event follows the press. shellListMenuWaitsForTheRelease
 * repeats the click and drag sequence on a real TPTShellList, counting popups through
 * SetPopupTracker.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ContextMenu.h"
#include "shell/RightButtonDrag.h"
#include "shell/ShellContextMenu.h"
#include "shell/ShellDropSource.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellListView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

namespace {
// A plain view whose mouse menus are counted, with the filter recording drags.
struct FilteredView
{
    // Five items give rows to press on. CustomContextMenu turns every menu request into a signal
    // whose viewport position is recorded instead of a shown menu.
    FilteredView()
    {
        auto* model = new QStandardItemModel(5, 1, &view);
        for (int row = 0; row < 5; ++row)
            model->setItem(row, new QStandardItem(QString("item %1").arg(row)));
        view.setModel(model);
        view.setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(&view, &QWidget::customContextMenuRequested,
                         [this](const QPoint& pos) { menus << pos; });
        // The filter sits on the viewport, where the mouse events land. Its callback records the
        // press point of each drag it starts.
        filter = new TRightDragFilter(view.viewport(), [this](QPoint pos) { drags << pos; });
        view.resize(300, 200);
        view.show();
        // Waits for exposure so that events sent to the window reach the view.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Events go through the window, as the platform delivers them: a right press there is
    // followed by the platform's context menu event.
    QWindow* window() { return view.window()->windowHandle(); }
    // Converts a viewport position to window coordinates, which QTest needs for events sent to a
    // window.
    QPoint inWindow(const QPoint& viewportPos)
    {
        return view.viewport()->mapTo(view.window(), viewportPos);
    }
    QTreeView view;
    TRightDragFilter* filter = nullptr;
    QList<QPoint> menus;
    QList<QPoint> drags;
};
} // namespace

class TestRightButtonDrag : public QObject
{
    Q_OBJECT
private slots:
    // Steps: "R" right press at x 0, "L" left press, "m<x>" move to x with the right button
    // down, "u<x>" move to x with no button down, "r" right release, "l" left release.
    void gestureTellsClicksFromDrags_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("outcomes");
        QTest::newRow("click") << QStringList{"R", "r"} << QStringList{"menu"};
        QTest::newRow("wobble below the distance")
            << QStringList{"R", "m4", "m9", "r"} << QStringList{"menu"};
        QTest::newRow("move to the distance drags")
            << QStringList{"R", "m10", "r"} << QStringList{"drag"};
        QTest::newRow("one drag per press")
            << QStringList{"R", "m10", "m40", "r"} << QStringList{"drag"};
        QTest::newRow("left press forgets the right press")
            << QStringList{"R", "L", "m40", "l", "r"} << QStringList{};
        // A move with no button down means the release was missed, so the pending press is dropped
        // without a menu.
        QTest::newRow("release missed") << QStringList{"R", "u40", "r"} << QStringList{};
        // After the lost release the next press starts afresh and ends as an ordinary click.
        QTest::newRow("release of a drag missed, then a click")
            << QStringList{"R", "m10", "u20", "R", "r"} << QStringList{"drag", "menu"};
        QTest::newRow("left button alone") << QStringList{"L", "l"} << QStringList{};
        QTest::newRow("second click")
            << QStringList{"R", "r", "R", "r"} << QStringList{"menu", "menu"};
    }
    void gestureTellsClicksFromDrags()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, outcomes);
        // The drag distance is 10: a move to x 9 stays a click and a move to x 10 starts the drag,
        // as the rows show.
        TRightDragGesture gesture(10);
        QStringList seen;
        // Held buttons are tracked for Press. Move steps pass only the right button or none,
        // chosen by the step letter.
        Qt::MouseButtons down;
        const auto note = [&](TRightDragGesture::Outcome outcome) {
            if (outcome == TRightDragGesture::Outcome::StartDrag)
                seen << "drag";
            else if (outcome == TRightDragGesture::Outcome::ContextMenu)
                seen << "menu";
        };
        for (const QString& step : steps) {
            const QChar kind = step.at(0);
            // Only move steps use x; every press is made at the origin.
            const int x = step.mid(1).toInt();
            if (kind == 'R' || kind == 'L') {
                const Qt::MouseButton button = kind == 'R' ? Qt::RightButton : Qt::LeftButton;
                down |= button;
                gesture.Press(button, down, QPoint(0, 0));
            } else if (kind == 'r' || kind == 'l') {
                const Qt::MouseButton button = kind == 'r' ? Qt::RightButton : Qt::LeftButton;
                down &= ~Qt::MouseButtons(button);
                note(gesture.Release(button));
            } else {
                note(gesture.Move(kind == 'm' ? Qt::MouseButtons(Qt::RightButton)
                                              : Qt::MouseButtons(),
                                  QPoint(x, 0)));
            }
        }
        QCOMPARE(seen, outcomes);
        // Every sequence must leave the gesture idle, including those whose release went missing.
        QVERIFY(!gesture.Pressed());
        QVERIFY(!gesture.Dragging());
    }

    void rightClickShowsTheMenuOnRelease()
    {
        FilteredView shown;
        const QPoint item = shown.view.visualRect(shown.view.model()->index(1, 0)).center();
        QTest::mousePress(shown.window(), Qt::RightButton, {}, shown.inWindow(item));
        QCoreApplication::processEvents();
        // The press alone shows nothing, because the menu is held back until the release.
        QVERIFY(shown.menus.isEmpty());
        QTest::mouseRelease(shown.window(), Qt::RightButton, {}, shown.inWindow(item));
        QTRY_COMPARE(shown.menus.size(), 1);
        // The menu is reported at the press point, in viewport coordinates.
        QCOMPARE(shown.menus.first(), item);
        QVERIFY(shown.drags.isEmpty());
        // The press selected the item, as before the menu.
        QCOMPARE(shown.view.currentIndex().row(), 1);
    }

    void rightDragStartsADragAndNoMenu()
    {
        FilteredView shown;
        const QPoint item = shown.view.visualRect(shown.view.model()->index(0, 0)).center();
        // Three times the platform drag distance is certain to pass it. The first 2-pixel move
        // must stay below it, as the check after it requires.
        const QPoint away = item + QPoint(0, 3 * QApplication::startDragDistance());
        QTest::mousePress(shown.window(), Qt::RightButton, {}, shown.inWindow(item));
        QTest::mouseMove(shown.window(), shown.inWindow(item + QPoint(0, 2)));
        QVERIFY(shown.drags.isEmpty());
        QTest::mouseMove(shown.window(), shown.inWindow(away));
        // Exactly one drag is reported, at the press point rather than the current position.
        QCOMPARE(shown.drags, QList<QPoint>{item});
        QTest::mouseRelease(shown.window(), Qt::RightButton, {}, shown.inWindow(away));
        QTest::qWait(20);
        // A release that ends a drag must not show the held-back menu.
        QVERIFY(shown.menus.isEmpty());
        QCOMPARE(shown.drags.size(), 1);
    }

    void disabledFilterLeavesMenusAlone()
    {
        FilteredView shown;
        // With filtering off, the view gets the platform's menu as soon as the press arrives. The
        // later move and release start no drag and bring no second menu.
        shown.filter->setEnabled(false);
        const QPoint item = shown.view.visualRect(shown.view.model()->index(0, 0)).center();
        QTest::mousePress(shown.window(), Qt::RightButton, {}, shown.inWindow(item));
        QCOMPARE(shown.menus.size(), 1);
        QTest::mouseMove(shown.window(), shown.inWindow(item + QPoint(0, 40)));
        QTest::mouseRelease(shown.window(), Qt::RightButton, {},
                            shown.inWindow(item + QPoint(0, 40)));
        QTest::qWait(20);
        QCOMPARE(shown.menus.size(), 1);
        QVERIFY(shown.drags.isEmpty());
    }

    void keyboardMenusPassUntouched()
    {
        FilteredView shown;
        QTest::mousePress(shown.window(), Qt::RightButton, {}, shown.inWindow(QPoint(5, 5)));
        // The right press leaves the gesture pending. A keyboard menu arriving meanwhile must
        // reach the view at once, while the held-back mouse menu stays unshown, so the count is
        // one.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1),
                              shown.view.viewport()->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(shown.view.viewport(), &key);
        QCOMPARE(shown.menus.size(), 1);
    }

    void shellListMenuWaitsForTheRelease()
    {
        InstallContextMenus();
        TestDir dir;
        dir.createFiles({"a.txt", "b.txt"});
        TPTShellList list;
        list.Folder().SetPath(dir.path());
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        int shown = 0;
        // Called with each popup menu, and counts it.
        SetPopupTracker([&](QMenu&) {
            ++shown;
            return 0;
        });
        QAbstractItemView* view = list.DetailsView();
        const QPoint item = view->visualRect(list.Model()->index(0, 0)).center();
        QWindow* window = list.windowHandle();
        const auto inWindow = [&](const QPoint& pos) {
            // Maps into the shell list's own coordinates, since the list itself is the window the
            // events go to.
            return view->viewport()->mapTo(&list, pos);
        };
        QTest::mousePress(window, Qt::RightButton, {}, inWindow(item));
        QCoreApplication::processEvents();
        QCOMPARE(shown, 0);
        QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(item));
        QTRY_COMPARE(shown, 1);
        // A drag of the selection: the offscreen platform ends it at once, without a menu.
        QTest::mousePress(window, Qt::RightButton, {}, inWindow(item));
        QTest::mouseMove(window, inWindow(item + QPoint(0, 40)));
        QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(item + QPoint(0, 40)));
        QTest::qWait(20);
        QCOMPARE(shown, 1);
        // Later clicks show their menus again.
        QTest::mousePress(window, Qt::RightButton, {}, inWindow(item));
        QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(item));
        QTRY_COMPARE(shown, 2);
        // Cleared before returning, because the tracker captures the local counter by reference.
        SetPopupTracker({});
    }

    void dropSourceRule_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("dragButton");
        QTest::addColumn<int>("result");
        // Buttons are passed as ints and rebuilt into Qt flags inside dropSourceRule.
        const int left = Qt::LeftButton;
        const int right = Qt::RightButton;
        const int middle = Qt::MiddleButton;
        const int go = int(TDragContinue::Continue);
        const int drop = int(TDragContinue::Drop);
        const int cancel = int(TDragContinue::Cancel);
        QTest::newRow("left held") << false << left << left << go;
        QTest::newRow("left released") << false << 0 << left << drop;
        QTest::newRow("right pressed during a left drag")
            << false << (left | right) << left << cancel;
        // Cancels because a button other than the drag button is down, even though the left drag
        // button was already let go.
        QTest::newRow("right pressed after the left release") << false << right << left << cancel;
        QTest::newRow("escape") << true << left << left << cancel;
        QTest::newRow("right held") << false << right << right << go;
        QTest::newRow("right released") << false << 0 << right << drop;
        QTest::newRow("middle pressed during a right drag")
            << false << (right | middle) << right << cancel;
        QTest::newRow("middle drag held") << false << middle << middle << go;
    }
    // The drag continues while the drag button is held with no other button. Releasing every
    // button drops, and escape or any further button cancels, whichever button started the drag.
    void dropSourceRule()
    {
        QFETCH(bool, escape);
        QFETCH(int, buttons);
        QFETCH(int, dragButton);
        QFETCH(int, result);
        QCOMPARE(
            int(QueryContinueDrag(escape, Qt::MouseButtons(buttons), Qt::MouseButton(dragButton))),
            result);
    }
};

TARNWICK_TEST_MAIN(TestRightButtonDrag)
#include "tst_rightbuttondrag.moc"
