/*
 * Tests drag and drop for the shell list and tree. It covers building drag data from a selection
 * or a tree node, dropping file URIs onto a shown list or tree with different keys and buttons,
 * the right-button drop menu, the folder highlight and scrolling during a drag. The helpers build
 * a list whose points map to items and send synthetic enter, move and drop events straight to a
 * viewport, so no real drag session runs. Tests that install a popup tracker answer the drop menu
 * through it and clear it before returning. Results are checked with QTRY because the dropped file
 * may appear only after the drop event has returned.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ClipboardFormats.h"
#include "shell/PTCustomListView.h"
#include "shell/ShellContextMenu.h"
#include "shell/ShellDataObjects.h"
#include "shell/ShellDragDrop.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QRubberBand>
#include <QScrollBar>
#include <QtEndian>

#include <unistd.h>

namespace {
// A shown list on a folder, so that points map to items.
struct ShownList
{
    // Clears ptsloAutoFill before setting the path. The fixed size and show() give the details
    // view real geometry, so visualRect and the viewport height used by the tests are meaningful.
    explicit ShownList(const QString& path)
    {
        list.SetOptions(list.Options() & ~ptsloAutoFill);
        list.Folder().SetPath(path);
        list.resize(400, 300);
        list.show();
    }
    // Linear search by file name. It returns -1 when no item has that name, and pointOf would then
    // build an invalid index from it.
    int row(const QString& name)
    {
        for (int row = 0; row < list.Count(); ++row)
            if (list.ItemData(row)->FileName() == name)
                return row;
        return -1;
    }
    QPoint pointOf(const QString& name)
    {
        // Centre of the item's cell in the first column, in viewport coordinates, which is where
        // the synthetic drag events are sent.
        return list.DetailsView()->visualRect(list.Model()->index(row(name), 0)).center();
    }
    QWidget* viewport() { return list.DetailsView()->viewport(); }
    TPTShellList list;
};

// Reads a little-endian 32-bit value at a byte offset with no bounds check, so the caller must
// keep offset + 4 within the block.
quint32 u32At(const QByteArray& block, int offset)
{
    return qFromLittleEndian<quint32>(block.constData() + offset);
}

// Sends one drag of the data over a point and then drops it, as a drag from another program
// would; the action the drop reported when it was taken.
Qt::DropAction dropData(QWidget* viewport, const QPoint& point, const QMimeData& data,
                        Qt::KeyboardModifiers keys, Qt::MouseButtons buttons = Qt::LeftButton,
                        Qt::DropAction* shownAction = nullptr)
{
    // All three actions are offered so that the view's choice, not the offer, decides the
    // resulting action.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(point, offered, &data, buttons, keys);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, offered, &data, buttons, keys);
    QCoreApplication::sendEvent(viewport, &move);
    // The move event's result is what a source would show under the cursor; it is IgnoreAction
    // when the view rejected the move.
    if (shownAction)
        *shownAction = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    // The button is up by the time the drop arrives.
    QDropEvent drop(point, offered, &data, Qt::NoButton, keys);
    QCoreApplication::sendEvent(viewport, &drop);
    // A rejected drop reports IgnoreAction even if dropAction() still holds another value.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Wraps a uri-list in mime data and drops it with the left button; the result is true when any
// action was accepted.
bool dragAndDrop(QWidget* viewport, const QPoint& point, const QByteArray& uriList,
                 Qt::KeyboardModifiers keys, Qt::DropAction* shownAction = nullptr)
{
    QMimeData data;
    data.setData(ClipboardFormats::uriList, uriList);
    return dropData(viewport, point, data, keys, Qt::LeftButton, shownAction) != Qt::IgnoreAction;
}

// One-entry uri-list built from the path's local 8-bit encoding.
QByteArray uriOf(const QString& path)
{
    return ClipboardFormats::uriListBytes({QFile::encodeName(path)});
}
} // namespace

class TestShellDragDrop : public QObject
{
    Q_OBJECT
private slots:
    // Three of the four files are selected, so the data object must describe exactly a, b and d,
    // in row order, and skip c.
    void dataObjectOfThreeFiles()
    {
        TestDir dir;
        dir.createFiles({"a.txt", "b.txt", "c.txt", "d.txt"});
        ShownList shown(dir.path());
        for (const char* name : {"a.txt", "b.txt", "d.txt"})
            shown.list.SetSelected(shown.row(name), true);
        const std::unique_ptr<TDataObject_shlv> data = TDataObject_shlv::Create(shown.list);
        QVERIFY(data);
        QCOMPARE(data->formats(),
                 (QStringList{ClipboardFormats::shellIdListArray, "text/uri-list", "text/plain"}));
        const QByteArray block = data->data(ClipboardFormats::shellIdListArray);
        // The block's first word counts the selected items, here 3.
        QCOMPARE(u32At(block, 0), 3u);
        QCOMPARE(u32At(block, 4), 20u);
        QByteArray paths;
        for (const char* name : {"a.txt", "b.txt", "d.txt"})
            paths += QFile::encodeName(dir.path(name)) + "\r\n";
        // Each path is followed by CRLF, giving three lines for three files; the uri-list also
        // ends each entry with CRLF.
        QCOMPARE(data->data("text/plain"), paths);
        QCOMPARE(data->data("text/uri-list").count("\r\n"), 3);
        ClipboardFormats::Files files;
        // Reading the files back through the shared clipboard parser must give the same three
        // paths, with the last selected file last.
        QVERIFY(ClipboardFormats::readFiles(data.get(), files));
        QCOMPARE(files.paths.size(), 3);
        QCOMPARE(files.paths.last(), QFile::encodeName(dir.path("d.txt")));
    }

    // With nothing selected, Create returns null, so a caller must check the result before
    // starting a drag.
    void noSelectionNoData()
    {
        TestDir dir;
        dir.createFiles({"a"});
        ShownList shown(dir.path());
        QVERIFY(!TDataObject_shlv::Create(shown.list));
    }

    void treeNodeData()
    {
        TestDir dir;
        dir.createDir("folder");
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("folder"));
        // The root node yields no data object, while an ordinary folder node yields one path with
        // a count of 1.
        QVERIFY(!TDataObject_shtv::Create(tree, tree.RootNode()));
        const std::unique_ptr<TDataObject_shtv> data =
            TDataObject_shtv::Create(tree, tree.SelectedNode());
        QVERIFY(data);
        QCOMPARE(data->data("text/plain"), QFile::encodeName(dir.path("folder")) + "\r\n");
        QCOMPARE(u32At(data->data(ClipboardFormats::shellIdListArray), 0), 1u);
    }

    void dropsOnTheList_data()
    {
        QTest::addColumn<QString>("onto");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<bool>("sourceStays");
        // Source and target share one temporary directory, so a plain drop onto empty space moves
        // the file and the source disappears.
        QTest::newRow("empty space, same volume: move")
            << "" << 0 << int(Qt::MoveAction) << "in.txt" << false;
        QTest::newRow("ctrl: copy")
            << "" << int(Qt::ControlModifier) << int(Qt::CopyAction) << "in.txt" << true;
        QTest::newRow("ctrl+shift: link") << "" << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << int(Qt::LinkAction) << "in.txt" << true;
        QTest::newRow("onto a folder")
            << "sub" << int(Qt::ControlModifier) << int(Qt::CopyAction) << "sub/in.txt" << true;
        // A file is not a drop target: the move is refused and nothing arrives.
        QTest::newRow("onto a file: nothing") << "file" << 0 << int(Qt::IgnoreAction) << "" << true;
    }
    void dropsOnTheList()
    {
        QFETCH(QString, onto);
        QFETCH(int, keys);
        QFETCH(int, action);
        QFETCH(QString, arrives);
        QFETCH(bool, sourceStays);
        TestDir dir;
        const QString source = dir.createFile("outside/in.txt", "payload");
        dir.createFiles({"shown/file"});
        dir.createDir("shown/sub");
        ShownList shown(dir.path("shown"));
        // An empty name means a point 5 pixels in from the viewport's left and bottom edges, which
        // should hit no item in this two-item list.
        const QPoint point =
            onto.isEmpty() ? QPoint(5, shown.viewport()->height() - 5) : shown.pointOf(onto);
        Qt::DropAction shownAction = Qt::IgnoreAction;
        const bool accepted = dragAndDrop(shown.viewport(), point, uriOf(source),
                                          Qt::KeyboardModifiers(keys), &shownAction);
        // The action shown while hovering must already be the one the row expects.
        QCOMPARE(int(shownAction), action);
        QCOMPARE(accepted, !arrives.isEmpty());
        if (!arrives.isEmpty()) {
            const QString target = dir.path("shown/" + arrives);
            // exists() follows a link, and isSymLink() also catches a dangling one. QTRY waits for
            // the operation started by the drop.
            QTRY_VERIFY(QFileInfo(target).exists() || QFileInfo(target).isSymLink());
            QCOMPARE(QFileInfo(target).isSymLink(), action == Qt::LinkAction);
        }
        // A short wait lets a move remove its source before the check; after a copy or a link the
        // source must still be there.
        QTest::qWait(10);
        QCOMPARE(QFileInfo::exists(source), sourceStays);
    }

    void rightButtonDropAsks_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("sourceStays");
        const int ctrl = Qt::ControlModifier;
        // choice is the DropEffect the popup tracker returns for the drop menu.
        QTest::newRow("copy here") << 0 << DropEffect::Copy << true << false << true;
        QTest::newRow("move here") << 0 << DropEffect::Move << true << false << false;
        // Holding Ctrl does not steer a right-button drop: choosing Move still moves.
        QTest::newRow("move here with ctrl held")
            << ctrl << DropEffect::Move << true << false << false;
        QTest::newRow("link here") << 0 << DropEffect::Link << false << true << true;
        QTest::newRow("cancel") << 0 << DropEffect::None << false << false << true;
    }
    void rightButtonDropAsks()
    {
        QFETCH(int, keys);
        QFETCH(int, choice);
        QFETCH(bool, copied);
        QFETCH(bool, linked);
        QFETCH(bool, sourceStays);
        TestDir dir;
        const QString source = dir.createFile("outside/in.txt", "payload");
        dir.createDir("shown");
        ShownList shown(dir.path("shown"));
        QStringList offered;
        int defaultEffect = -1;
        // The tracker receives the drop menu in place of the user. It records each non-separator
        // entry, appending " (off)" to disabled ones, records the default action's data, and
        // returns the row's choice as the picked effect.
        SetPopupTracker([&](QMenu& menu) {
            for (QAction* action : menu.actions())
                if (!action->isSeparator())
                    offered << action->text() + (action->isEnabled() ? "" : " (off)");
            defaultEffect = menu.defaultAction() ? menu.defaultAction()->data().toInt() : -1;
            return choice;
        });
        QMimeData data;
        data.setData(ClipboardFormats::uriList, uriOf(source));
        Qt::DropAction shownAction = Qt::IgnoreAction;
        const Qt::DropAction reported =
            dropData(shown.viewport(), QPoint(5, shown.viewport()->height() - 5), data,
                     Qt::KeyboardModifiers(keys), Qt::RightButton, &shownAction);
        // Until the menu is answered the source is told "copy": it must not remove anything.
        QCOMPARE(reported, Qt::CopyAction);
        QCOMPARE(shownAction, Qt::MoveAction);
        // No entry carries " (off)", so all four are enabled.
        QTRY_COMPARE(offered, (QStringList{"&Copy Here", "&Move Here", "&Link Here", "Cancel"}));
        // The keys do not choose for a right-button drop; the menu's default is the plain one.
        QCOMPARE(defaultEffect, int(DropEffect::Move));
        const QString target = dir.path("shown/in.txt");
        // The chosen operation runs after the menu returns, hence QTRY.
        QTRY_COMPARE(QFileInfo::exists(source), sourceStays);
        QTRY_COMPARE(QFileInfo(target).isSymLink(), linked);
        // Copy and move leave a regular file rather than a link; cancel leaves no file at all.
        QCOMPARE(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink(), copied);
        // Clearing the tracker keeps later code from calling this lambda, whose captured locals
        // are gone once the test returns.
        SetPopupTracker({});
    }

    // Removing write permission from the source folder should make its items unmovable, so
    // AllowedEffects drops Move. A user who can write regardless still gets All, and the test is
    // skipped after restoring the folder.
    void notMovableItemsOfferNoMove()
    {
        TestDir dir;
        dir.createFiles({"locked/a", "target/keep"});
        ShownList from(dir.path("locked"));
        ShownList to(dir.path("target"));
        from.list.SetSelected(from.row("a"), true);
        QFile::setPermissions(dir.path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        const std::unique_ptr<TDataObject_shlv> data = TDataObject_shlv::Create(from.list);
        QVERIFY(data);
        // access() reports whether this user can still write into the folder despite its mode
        // bits.
        const bool rootMayMove = ::access(QFile::encodeName(dir.path("locked")), W_OK) == 0 &&
                                 AllowedEffects(data.get()) == DropEffect::All;
        if (!rootMayMove) {
            QCOMPARE(AllowedEffects(data.get()), DropEffect::Copy | DropEffect::Link);
            const QPoint empty(5, to.viewport()->height() - 5);
            // Shift asks for a move; with Move not allowed, the left-button drop is refused
            // entirely.
            QCOMPARE(dropData(to.viewport(), empty, *data, Qt::ShiftModifier), Qt::IgnoreAction);
            QStringList offered;
            SetPopupTracker([&](QMenu& menu) {
                for (QAction* action : menu.actions())
                    if (action->isEnabled() && !action->isSeparator())
                        offered << action->text();
                // The tracker answers Move even though Move is not offered, and the checks that
                // follow require that nothing arrives.
                return int(DropEffect::Move);
            });
            dropData(to.viewport(), empty, *data, Qt::ShiftModifier, Qt::RightButton);
            QTRY_COMPARE(offered, (QStringList{"&Copy Here", "&Link Here", "Cancel"}));
            // Gives any operation started by the drop time to run before checking that the target
            // is still empty.
            QTest::qWait(20);
            SetPopupTracker({});
            QVERIFY(!QFileInfo::exists(dir.path("target/a")));
        }
        // Write permission is restored before the final check and before the skip.
        QFile::setPermissions(dir.path("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFileInfo::exists(dir.path("locked/a")));
        if (rootMayMove)
            QSKIP("this user may write into any folder");
    }

    // The QRubberBand child named "dropHighlight" must cover a folder under the drag, hide over a
    // file, and hide again when the drag leaves.
    void folderUnderTheDragIsHighlighted()
    {
        TestDir dir;
        const QString source = dir.createFile("outside/in.txt", "x");
        dir.createDir("shown/sub");
        dir.createFiles({"shown/file"});
        ShownList shown(dir.path("shown"));
        QMimeData data;
        data.setData(ClipboardFormats::uriList, uriOf(source));
        auto* highlight = shown.viewport()->findChild<QRubberBand*>("dropHighlight");
        QVERIFY(highlight);
        const auto moveTo = [&](const QPoint& point) {
            QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(shown.viewport(), &move);
        };
        QDragEnterEvent enter(shown.pointOf("sub"), Qt::CopyAction | Qt::MoveAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        moveTo(shown.pointOf("sub"));
        QVERIFY(highlight->isVisible());
        QVERIFY(highlight->geometry().contains(shown.pointOf("sub")));
        moveTo(shown.pointOf("file"));
        QVERIFY(!highlight->isVisible());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(shown.viewport(), &leave);
        QVERIFY(!highlight->isVisible());
    }

    void foldersDroppedOnThemselvesGoNowhere()
    {
        TestDir dir;
        dir.createDir("shown/sub");
        ShownList shown(dir.path("shown"));
        // The action starts as Copy so the check proves that the drop overwrote it with
        // IgnoreAction.
        Qt::DropAction action = Qt::CopyAction;
        // A folder dropped onto itself is refused on both the move and the drop.
        QVERIFY(!dragAndDrop(shown.viewport(), shown.pointOf("sub"), uriOf(dir.path("shown/sub")),
                             Qt::NoModifier, &action));
        QCOMPARE(action, Qt::IgnoreAction);
    }

    // Text alone is refused at drag enter, even when it names a folder.
    void plainTextIsNotDropped()
    {
        TestDir dir;
        ShownList shown(dir.path());
        QMimeData data;
        data.setText(dir.path());
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.viewport(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void dropsOnTreeNodes()
    {
        TestDir dir;
        const QString source = dir.createFile("outside/in.txt", "x");
        dir.createDir("target");
        TPTShellTree tree;
        tree.resize(300, 400);
        tree.show();
        tree.FillTree();
        tree.SetCurrentPath(dir.path("target"));
        // Away from the edges, where the drag would scroll the tree.
        tree.scrollTo(tree.SelectedNode(), QAbstractItemView::PositionAtCenter);
        // Confirms that the point actually maps to the target node before dropping.
        QCOMPARE(tree.NodeData(tree.indexAt(tree.visualRect(tree.SelectedNode()).center()))->Path(),
                 dir.path("target"));
        const QPoint point = tree.visualRect(tree.SelectedNode()).center();
        // Ctrl makes this a copy, so the source must survive.
        QVERIFY(dragAndDrop(tree.viewport(), point, uriOf(source), Qt::ControlModifier));
        QTRY_VERIFY(QFileInfo::exists(dir.path("target/in.txt")));
        QVERIFY(QFileInfo::exists(source));
    }

    // In a 200×200 rectangle: x 25 steps left while 26 does not, x 174 steps right, y 19 steps up,
    // and a point inside two bands steps on both axes.
    void scrollStepsNearTheEdges_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("step");
        QTest::newRow("middle") << QPoint(100, 100) << QPoint(0, 0);
        QTest::newRow("left edge") << QPoint(25, 100) << QPoint(-1, 0);
        QTest::newRow("just inside the left margin") << QPoint(26, 100) << QPoint(0, 0);
        QTest::newRow("right edge") << QPoint(174, 100) << QPoint(1, 0);
        QTest::newRow("top edge") << QPoint(100, 19) << QPoint(0, -1);
        QTest::newRow("bottom right corner") << QPoint(190, 190) << QPoint(1, 1);
    }
    void scrollStepsNearTheEdges()
    {
        QFETCH(QPoint, point);
        QFETCH(QPoint, step);
        QCOMPARE(DragScrollStep(QRect(0, 0, 200, 200), point), step);
    }

    // 200 files make the details view scroll. The source lies in the parent directory, under a
    // name derived from the directory's hash, so it is not one of the listed items, and it is
    // removed by hand at the end.
    void dragOverTheBottomScrollsAtMostEvery100ms()
    {
        TestDir dir;
        QStringList many;
        for (int i = 0; i < 200; ++i)
            many << QString("f%1").arg(i, 3, 10, QChar('0'));
        dir.createFiles(many);
        const QString source =
            dir.createFile("../scroll-source-" + QString::number(qHash(dir.path())), "x");
        ShownList shown(dir.path());
        QMimeData data;
        data.setData(ClipboardFormats::uriList, uriOf(source));
        // Three pixels above the bottom edge, inside the scroll band.
        const QPoint bottom(50, shown.viewport()->height() - 3);
        QDragEnterEvent enter(bottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.viewport(), &enter);
        QScrollBar* bar = shown.list.DetailsView()->verticalScrollBar();
        const int start = bar->value();
        // Two moves in quick succession must scroll only one step between them.
        for (int i = 0; i < 2; ++i) {
            QDragMoveEvent move(bottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(shown.viewport(), &move);
        }
        QCOMPARE(bar->value(), start + bar->singleStep());
        // Once the interval has passed, with 20 ms of slack, the next move scrolls one more step.
        QTest::qWait(TShellDragDrop::ScrollIntervalMs + 20);
        QDragMoveEvent later(bottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.viewport(), &later);
        QCOMPARE(bar->value(), start + 2 * bar->singleStep());
        QFile::remove(source);
    }
};

TARNWICK_TEST_MAIN(TestShellDragDrop)
#include "tst_shelldragdrop.moc"
