/*
 * Tests the custom list and tree view bases on QStandardItemModel data: the custom-draw helper and
 * the stages it raises while a view paints, whether row changes trigger repaints, the geometry of
 * the header sort arrow, and how context menus are routed. The view subclasses override CustomDraw
 * to record paint stages or to change colours. Paint tests compare what the window actually shows
 * with a fresh grab of the viewport, so a skipped repaint cannot leave stale pixels unnoticed.
 * Menu tests install a popup menu and an item or node hook, then check which item and point the
 * hook receives and which menu opens.
 */
#include "TestMain.h"
#include "shell/PTCustomListView.h"
#include "shell/PTCustomTreeView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {
QStandardItemModel* makeModel(QObject* parent, int rows)
{
    // Two columns: "item N" and the number N, one row per index.
    auto* model = new QStandardItemModel(rows, 2, parent);
    model->setHorizontalHeaderLabels({"Name", "Size"});
    for (int row = 0; row < rows; ++row) {
        model->setItem(row, 0, new QStandardItem(QString("item %1").arg(row)));
        model->setItem(row, 1, new QStandardItem(QString::number(row)));
    }
    return model;
}

// Records the stages it sees and paints items in a colour of its own.
class DrawingList : public TPTCustomListView
{
public:
    QList<int> stages;
    bool skip = false;

protected:
    // Every stage is recorded. At item pre-paint the brush is set green, and the default painting
    // is skipped when skip is true.
    void CustomDraw(TPTCustomDraw& helper, const QModelIndex&) override
    {
        stages << helper.Stage();
        if (helper.Stage() == cdsItemPrePaint) {
            helper.SetBrushColor(QColor(10, 200, 30));
            helper.SetSkipDefault(skip);
        }
    }
};
// Counts the paints of its viewport: each raises the whole-view pre-paint stage once.
class CountingList : public TPTCustomListView
{
public:
    int paints = 0;

protected:
    // Counts only cdsPrePaint, so any repaint, full or partial, raises paints by one.
    void CustomDraw(TPTCustomDraw& helper, const QModelIndex&) override
    {
        if (helper.Stage() == cdsPrePaint)
            ++paints;
    }
};

QList<QStandardItem*> newRow(const QString& name)
{
    return {new QStandardItem(name), new QStandardItem(QStringLiteral("0"))};
}

// Steps are separated by ", " and applied in order; an unknown step fails the test with the step
// as its message.
void changeRows(QStandardItemModel& model, const QString& change)
{
    for (const QString& step : change.split(QStringLiteral(", "))) {
        if (step == QLatin1String("append"))
            model.appendRow(newRow(QStringLiteral("added")));
        else if (step == QLatin1String("insert first"))
            model.insertRow(0, newRow(QStringLiteral("inserted")));
        else if (step == QLatin1String("remove last"))
            model.removeRow(model.rowCount() - 1);
        else if (step == QLatin1String("change first"))
            model.item(0)->setText(QStringLiteral("changed"));
        else if (step == QLatin1String("sort"))
            model.sort(0, Qt::DescendingOrder);
        else
            QFAIL(qPrintable(step));
    }
}

// What the window shows of a widget, from its backing store.
QImage onScreen(QWidget* widget)
{
    // The widget's origin in window coordinates, so the grab covers only the widget's part of the
    // window.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TestViewBases : public QObject
{
    Q_OBJECT
private slots:
    void applyResults()
    {
        const QFont font;
        // The last argument tells a tree from a list: a tree's pre-paint asks for item
        // notifications, a list's does the default.
        TPTCustomDraw treePre(cdsPrePaint, font, Qt::black, Qt::white, true);
        QCOMPARE(treePre.Apply(nullptr), CDRF_NOTIFYITEMDRAW);
        TPTCustomDraw listPre(cdsPrePaint, font, Qt::black, Qt::white, false);
        QCOMPARE(listPre.Apply(nullptr), CDRF_DODEFAULT);
        TPTCustomDraw item(cdsItemPrePaint, font, Qt::black, Qt::white, false);
        QStyleOptionViewItem option;
        // With nothing changed, the item is drawn the default way.
        QCOMPARE(item.Apply(&option), CDRF_DODEFAULT);
        QFont bold = font;
        bold.setBold(true);
        item.SetFont(bold);
        item.SetFontColor(Qt::red);
        item.SetBrushColor(Qt::yellow);
        // A changed font is reported as CDRF_NEWFONT, and the font, text colour and background
        // brush are copied into the option.
        QCOMPARE(item.Apply(&option), CDRF_NEWFONT);
        QVERIFY(option.font.bold());
        QCOMPARE(option.palette.color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(option.backgroundBrush.color(), QColor(Qt::yellow));
        item.SetSkipDefault(true);
        // Skipping the default takes priority over the new font.
        QCOMPARE(item.Apply(&option), CDRF_SKIPDEFAULT);
    }

    void itemsAreDrawnThroughTheHelper()
    {
        DrawingList list;
        list.setModel(makeModel(&list, 3));
        list.resize(300, 200);
        // grab() paints the viewport without showing the list, which runs every draw stage.
        const QImage image = list.viewport()->grab().toImage();
        QVERIFY(list.stages.contains(cdsPrePaint));
        QVERIFY(list.stages.contains(cdsItemPrePaint));
        QVERIFY(list.stages.contains(cdsItemPostPaint));
        // cdsPostPaint must be the last stage of the paint.
        QCOMPARE(list.stages.last(), int(cdsPostPaint));
        const QRect item = list.visualRect(list.model()->index(1, 1));
        // The sampled point is a third of the cell width to the right of the centre of cell (1,1),
        // and it must show the helper's green brush.
        QCOMPARE(image.pixelColor(item.center() + QPoint(item.width() / 3, 0)),
                 QColor(10, 200, 30));
        list.skip = true;
        const QImage skipped = list.viewport()->grab().toImage();
        QVERIFY(skipped.pixelColor(item.center() + QPoint(item.width() / 3, 0)) !=
                QColor(10, 200, 30));
    }

    // 200 rows overflow a 200-pixel-high view and 3 rows do not; atEnd scrolls so that the last
    // row is in view.
    void rowChangesBelowTheViewLeaveItAsItIs_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("atEnd"); // scrolled down to the last rows
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("repainted");
        QTest::newRow("append below the rows in view") << 200 << false << "append" << false;
        QTest::newRow("remove below the rows in view") << 200 << false << "remove last" << false;
        QTest::newRow("several changes below the rows in view")
            << 200 << false << "append, remove last, append" << false;
        QTest::newRow("append with the last rows in view") << 200 << true << "append" << true;
        QTest::newRow("remove with the last rows in view") << 200 << true << "remove last" << true;
        // The three rows end inside the view, so an appended row appears on screen and must be
        // painted.
        QTest::newRow("append to rows that end in view") << 3 << false << "append" << true;
        QTest::newRow("insert above the rows in view") << 200 << true << "insert first" << true;
        QTest::newRow("append, then change a row in view")
            << 200 << false << "append, change first" << true;
        QTest::newRow("append, then sort") << 200 << false << "append, sort" << true;
    }

    // Rows added or removed below the last row in view change the scroll range only; the
    // rows in view are not painted again, and the window still shows what a full paint
    // shows. Every other change repaints.
    void rowChangesBelowTheViewLeaveItAsItIs()
    {
        QFETCH(int, rows);
        QFETCH(bool, atEnd);
        QFETCH(QString, change);
        QFETCH(bool, repainted);
        CountingList list;
        QStandardItemModel* model = makeModel(&list, rows);
        list.setModel(model);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        if (atEnd)
            list.scrollToBottom();
        // The first paint must happen before the count is reset, so that only paints caused by the
        // change are counted.
        QTRY_VERIFY(list.paints > 0);
        QCoreApplication::processEvents();
        const int maximum = list.verticalScrollBar()->maximum();
        list.paints = 0;

        changeRows(*model, change);
        // Several turns of the event loop let any queued layout and paint work run before the
        // count is checked.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();

        QCOMPARE(list.paints > 0, repainted);
        const int added = model->rowCount() - rows;
        // The test expects one scroll step per row: with 200 rows, "append" raises the maximum by
        // 1 and "append, remove last, append" also by 1. If every row fits, the maximum stays 0.
        QCOMPARE(list.verticalScrollBar()->maximum(), maximum > 0 ? maximum + added : 0);
        // The window must show the same pixels as a full paint, so skipping a repaint must not
        // leave stale content on screen.
        QCOMPARE(onScreen(list.viewport()),
                 list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
        // The view knows every row: the last one is there to scroll to.
        list.scrollToBottom();
        QCoreApplication::processEvents();
        const QRect last = list.visualRect(model->index(model->rowCount() - 1, 0));
        QVERIFY(!last.isEmpty());
        QVERIFY(list.viewport()->rect().contains(last));
        QCOMPARE(onScreen(list.viewport()),
                 list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void headerLayout_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rightAligned");
        QTest::addColumn<bool>("sortColumn");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<int>("arrowLeft"); // -1: not checked
        // Each row lays out a section 20 px high whose text is 40 px wide, and gives the expected
        // left edge of the arrow box.
        QTest::newRow("none never") << int(ptlvNone) << 200 << false << true << false << -1;
        QTest::newRow("left align 12 px")
            << int(ptlvLeftAlign) << 12 << false << true << false << -1;
        // The arrow sits 6 px in from the left edge; 12 px is too narrow for it.
        QTest::newRow("left align wide") << int(ptlvLeftAlign) << 100 << false << true << true << 6;
        QTest::newRow("left align other column")
            << int(ptlvLeftAlign) << 100 << false << false << false << -1;
        // The arrow comes after the text: 6 px margin, 40 px of text, 5 px gap, giving 51.
        QTest::newRow("right of text")
            << int(ptlvRightOfText) << 200 << false << true << true << 6 + 40 + 5;
        QTest::newRow("right of text, right aligned")
            << int(ptlvRightOfText) << 200 << true << true << true << 193 - 10 + 1;
        // In a 200 px section the arrow's right edge is 6 px in from the last pixel (199 - 6 =
        // 193), and a 10 px box therefore starts at 184.
        QTest::newRow("right align")
            << int(ptlvRightAlign) << 200 << false << true << true << 193 - 10 + 1;
        QTest::newRow("too narrow for the box")
            << int(ptlvRightAlign) << 20 << false << true << false << -1;
    }
    void headerLayout()
    {
        QFETCH(int, mode);
        QFETCH(int, width);
        QFETCH(bool, rightAligned);
        QFETCH(bool, sortColumn);
        QFETCH(bool, arrow);
        QFETCH(int, arrowLeft);
        // 40 is the text width; sortColumn says whether this section is the sorted column, and
        // only that column gets an arrow.
        const HeaderSortLayout layout = LayoutHeaderSection(
            TPTLvHeaderSortDisplayMode(mode), QRect(0, 0, width, 20), rightAligned, 40, sortColumn);
        QCOMPARE(layout.showArrow, arrow);
        if (arrowLeft >= 0) {
            QCOMPARE(layout.arrowBox.left(), arrowLeft);
            QCOMPARE(layout.arrowBox.size(), QSize(10, 10));
            // A 10 px box is centred vertically in the 20 px section: (20 - 10) / 2 = 5.
            QCOMPARE(layout.arrowBox.top(), 5);
        }
        if (arrow && mode == ptlvLeftAlign)
            QCOMPARE(layout.textRect.left(), layout.arrowBox.right() + 1 + 5);
        if (arrow && (mode == ptlvRightAlign || rightAligned))
            QCOMPARE(layout.textRect.right(), layout.arrowBox.left() - 1 - 4);
    }

    void sortPropertiesAndModes()
    {
        TPTCustomListView list;
        // By default the arrow is shown right of the text, no column is sorted and the sort is
        // descending.
        QCOMPARE(list.HeaderSortDisplayMode(), ptlvRightOfText);
        QCOMPARE(list.SortColumn(), -1);
        QCOMPARE(list.SortAscending(), false);
        list.SetHeaderSortDisplayMode(ptlvRightAlign);
        QCOMPARE(list.HeaderSortDisplayMode(), ptlvRightAlign);
        list.setModel(makeModel(&list, 2));
        list.SetSortColumn(1);
        list.SetSortAscending(true);
        list.resize(300, 200);
        // Painting the header after changing the mode and the sort column must produce an image.
        QVERIFY(!list.header()->grab().isNull());
    }

    void treeShiftF10WithoutSelection()
    {
        TPTCustomTreeView tree;
        tree.setModel(makeModel(&tree, 3));
        QMenu menu;
        menu.addAction("x");
        tree.SetPopupMenu(&menu);
        int hookCalls = 0;
        // The hook counts its calls; with no selection it must not be called at all.
        tree.OnNodeContextMenu = [&](TPTCustomTreeView*, const QModelIndex&, QPoint&, QMenu*&) {
            ++hookCalls;
        };
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.selectionModel()->clear();
        QTest::keyClick(&tree, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(hookCalls, 0);
        // Without a node, the control's own menu opens at the top-left of the viewport.
        QCOMPARE(menu.pos(), tree.viewport()->mapToGlobal(QPoint(0, 0)));
        menu.close();
    }

    void treeMenuKeyOpensTheSelectedNode()
    {
        TPTCustomTreeView tree;
        tree.setModel(makeModel(&tree, 3));
        QMenu menu;
        menu.addAction("x");
        QMenu nodeMenu;
        nodeMenu.addAction("y");
        tree.SetPopupMenu(&menu);
        QModelIndex seen;
        QPoint at;
        // The hook reports the node and point it was given and replaces the menu with nodeMenu.
        tree.OnNodeContextMenu = [&](TPTCustomTreeView*, const QModelIndex& node, QPoint& pos,
                                     QMenu*& chosen) {
            seen = node;
            at = pos;
            chosen = &nodeMenu;
        };
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const QModelIndex second = tree.model()->index(1, 0);
        tree.setCurrentIndex(second);
        QTest::keyClick(&tree, Qt::Key_Menu);
        QCOMPARE(seen, second);
        // For a key press the point is the centre of the current node's rectangle.
        QCOMPARE(at, tree.visualRect(second).center());
        QTRY_VERIFY(nodeMenu.isVisible());
        QVERIFY(!menu.isVisible());
        // The control's own menu stays closed and the control reports that it suppressed it.
        QVERIFY(tree.PopupSuppressed());
        nodeMenu.close();
    }

    void listRightClickUsesTheFocusedIcon()
    {
        TPTCustomListView list;
        list.setModel(makeModel(&list, 4));
        QMenu menu;
        menu.addAction("x");
        list.SetPopupMenu(&menu);
        QPoint at;
        QModelIndex item;
        list.OnItemContextMenu = [&](TPTCustomListView*, const QModelIndex& index, QPoint& pos,
                                     QMenu*&) {
            item = index;
            at = pos;
        };
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QModelIndex focused = list.model()->index(2, 0);
        list.setCurrentIndex(focused);
        QVERIFY(list.selectionModel()->isRowSelected(2, {}));
        // The click lands on row 0, column 1, which is not the focused row.
        const QPoint click = list.visualRect(list.model()->index(0, 1)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, click,
                                list.viewport()->mapToGlobal(click));
        QCoreApplication::sendEvent(list.viewport(), &event);
        // With a selection, the hook gets the focused item and the centre of its icon instead of
        // the clicked item and the click point.
        QCOMPARE(item, focused);
        QCOMPARE(at, list.IconCenter(focused));
        QVERIFY(at != click);
        QTRY_VERIFY(menu.isVisible());
        menu.close();

        // Nothing selected: the control's menu at the given point, without the hook.
        item = QModelIndex();
        list.selectionModel()->clearSelection();
        // Shift+F10 with nothing selected opens the control's menu without calling the hook.
        QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(!item.isValid());
        QTRY_VERIFY(menu.isVisible());
        menu.close();
    }
};

TARNWICK_TEST_MAIN(TestViewBases)
#include "tst_viewbases.moc"
