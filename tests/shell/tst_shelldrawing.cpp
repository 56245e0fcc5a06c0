/*
 * Tests how the shell list and tree draw: custom draw callbacks in each view style, link overlays
 * and open-folder icons, and which widget a wheel turn scrolls. Icons are compared by QIcon cache
 * key against what ShellImageList returns for the same path, flags and overlay, so a match means
 * the view used that exact image. Each test builds its own widgets over folders made in a TestDir.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ShellFolder.h"
#include "platform/ShellImageList.h"
#include "shell/CustomDraw.h"
#include "shell/PTCustomListView.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"
#include "shell/UPTShellUtils.h"

#include <QListView>
#include <QScrollBar>
#include <QSplitter>

namespace {
qint64 iconKey(const QModelIndex& index)
{
    return index.data(Qt::DecorationRole).value<QIcon>().cacheKey();
}

// Resolves the path to an id list, finds its icon index for the given flags, then asks the shared
// image list for that index with the overlay.
qint64 iconKeyOf(const QString& path, std::uint32_t flags, int overlay)
{
    IdListPtr list(PathToIdList(path));
    return ShellImageList::instance().icon(GetIconIndex(list.get(), flags), overlay).cacheKey();
}

// Sends one wheel notch (down) to a widget at its centre.
void turnWheel(QWidget* widget)
{
    // An angle delta of -120 on the y axis is one notch downwards; the empty pixel delta makes the
    // view use the angle delta.
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}
} // namespace

class TestShellDrawing : public QObject
{
    Q_OBJECT
private slots:
    // Two callbacks are set. The Ex one sees every stage with the row and its data; the plain one
    // is expected to see only item pre-paint and sets the font colour there.
    void listRaisesCustomDrawEventsWithItemData()
    {
        TestDir dir;
        dir.createFiles({"a.txt", "b.txt"});
        TPTShellList list;
        list.Folder().SetPath(dir.path());
        QList<int> allStages;
        QList<int> preStages;
        QList<TPTShListData*> drawn;
        list.OnCustomDrawShEx = [&](TPTCustomShellList*, TPTCustomDraw& helper, int row,
                                    TPTShListData* data) {
            allStages << helper.Stage();
            // View-level stages come with a negative row and null data.
            QCOMPARE(data, row >= 0 ? list.ItemData(row) : nullptr);
            if (helper.Stage() == cdsItemPrePaint || helper.Stage() == cdsItemPostPaint)
                QVERIFY(data);
        };
        list.OnCustomDrawSh = [&](TPTCustomShellList*, TPTCustomDraw& helper, int,
                                  TPTShListData* data) {
            preStages << helper.Stage();
            drawn << data;
            // Drawn in red from here on.
            helper.SetFontColor(Qt::red);
        };
        list.resize(400, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // repaint() paints synchronously, so every stage is recorded before the checks.
        list.DetailsView()->viewport()->repaint();
        QVERIFY(allStages.contains(cdsPrePaint));
        QVERIFY(allStages.contains(cdsPostPaint));
        QVERIFY(allStages.contains(cdsItemPrePaint));
        QVERIFY(allStages.contains(cdsItemPostPaint));
        QVERIFY(!preStages.isEmpty());
        QVERIFY(std::all_of(preStages.begin(), preStages.end(),
                            [](int stage) { return stage == cdsItemPrePaint; }));
        QVERIFY(drawn.contains(list.ItemData(0)) && drawn.contains(list.ItemData(1)));
        // The icon styles draw through the same stages.
        preStages.clear();
        // After switching to large icons, the icon view must raise the same item pre-paint stage.
        list.SetViewStyle(TPTCustomShellList::vsIcon);
        list.IconView()->viewport()->repaint();
        QVERIFY(!preStages.isEmpty());
    }

    void iconStylesRaiseEveryStage_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("large icons") << int(TPTCustomShellList::vsIcon);
        QTest::newRow("small icons") << int(TPTCustomShellList::vsSmallIcon);
        QTest::newRow("list") << int(TPTCustomShellList::vsList);
    }

    // In each icon style, a repaint must raise one view pre-paint first and one post-paint last,
    // with each of the two items drawn exactly once in between.
    void iconStylesRaiseEveryStage()
    {
        QFETCH(int, style);
        TestDir dir;
        dir.createFiles({"a.txt", "b.txt"});
        TPTShellList list;
        list.Folder().SetPath(dir.path());
        list.SetViewStyle(TPTCustomShellList::TViewStyle(style));
        list.resize(400, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QList<int> stages;
        QList<int> rows;
        int preItems = 0;
        list.OnCustomDrawShEx = [&](TPTCustomShellList*, TPTCustomDraw& helper, int row,
                                    TPTShListData* data) {
            stages << helper.Stage();
            const bool item =
                helper.Stage() == cdsItemPrePaint || helper.Stage() == cdsItemPostPaint;
            QCOMPARE(row >= 0, item);
            QCOMPARE(data, item ? list.ItemData(row) : nullptr);
            if (helper.Stage() == cdsItemPrePaint)
                rows << row;
        };
        list.OnCustomDrawSh = [&](TPTCustomShellList*, TPTCustomDraw& helper, int, TPTShListData*) {
            QCOMPARE(int(helper.Stage()), int(cdsItemPrePaint));
            ++preItems;
        };
        list.IconView()->viewport()->repaint();
        // The view's stages around its items, each item once.
        QVERIFY(!stages.isEmpty());
        QCOMPARE(stages.first(), int(cdsPrePaint));
        QCOMPARE(stages.last(), int(cdsPostPaint));
        QCOMPARE(stages.count(cdsPrePaint), 1);
        QCOMPARE(stages.count(cdsPostPaint), 1);
        // Rows are sorted because the test does not fix the order in which items are drawn.
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, QList<int>({0, 1}));
        QCOMPARE(stages.count(cdsItemPostPaint), 2);
        QCOMPARE(preItems, 2);
    }

    // The Ex callback sees every stage, and its node data must match the tree's own. One repaint
    // must raise exactly two view-level stages, one pre-paint and one post-paint, and at least one
    // item pre-paint.
    void treeRaisesCustomDrawEventsWithNodeData()
    {
        TestDir dir;
        dir.createDir("sub");
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path());
        int items = 0;
        int controls = 0;
        tree.OnCustomDrawShEx = [&](TPTCustomShellTree*, TPTCustomDraw& helper,
                                    const QModelIndex& node, TPTShTreeData* data) {
            QCOMPARE(data, tree.NodeData(node));
            if (helper.Stage() == cdsPrePaint || helper.Stage() == cdsPostPaint)
                ++controls;
        };
        tree.OnCustomDrawSh = [&](TPTCustomShellTree*, TPTCustomDraw& helper, const QModelIndex&,
                                  TPTShTreeData* data) {
            QCOMPARE(int(helper.Stage()), int(cdsItemPrePaint));
            QVERIFY(data);
            ++items;
        };
        tree.resize(300, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Counters are reset after showing, since the paints caused by show() also reach the
        // callbacks.
        items = 0;
        controls = 0;
        tree.viewport()->repaint();
        QVERIFY(items > 0);
        QCOMPARE(controls, 2);
    }

    void symbolicLinksShowTheLinkOverlay()
    {
        TestDir dir;
        const QString file = dir.createFile("plain.txt");
        const QString link = dir.createSymlink(file, "link.txt");
        TPTShellList list;
        list.Folder().SetPath(dir.path());
        QCOMPARE(list.Count(), 2);
        for (int row = 0; row < 2; ++row) {
            const QString path = list.ItemData(row)->Path();
            // The link gets overlay 2 and the plain file none; both use small-icon flags.
            const int overlay = path == link ? 2 : 0;
            QCOMPARE(iconKey(list.Model()->index(row, 0)),
                     iconKeyOf(path, SHGFI::SMALLICON, overlay));
        }
        // The overlay changes the picture, not only the cache key.
        const QIcon plain = ShellImageList::instance().icon(0);
        const QIcon marked = ShellImageList::instance().icon(0, 2);
        // The images are compared at 16 pixels.
        QVERIFY(plain.pixmap(16).toImage() != marked.pixmap(16).toImage());
        // Asking again for the same index and overlay gives the same cache key.
        QCOMPARE(marked.cacheKey(), ShellImageList::instance().icon(0, 2).cacheKey());
    }

    // A folder node shows the open icon while it is selected or expanded, and the closed icon
    // otherwise. Collapsing a must leave its parent expanded.
    void treeShowsTheOpenFolderForSelectedAndExpandedNodes()
    {
        TestDir dir;
        dir.createDir("a/inner");
        dir.createDir("b");
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("a"));
        const QModelIndex a = tree.SelectedNode();
        const QModelIndex parent = a.parent();
        QVERIFY(a.isValid());
        const int openFlags = SHGFI::SMALLICON | SHGFI::OPENICON;
        QCOMPARE(iconKey(a), iconKeyOf(dir.path("a"), openFlags, 0));
        // Selecting b closes a, which is not expanded.
        tree.SetCurrentPath(dir.path("b"));
        QCOMPARE(iconKey(tree.SelectedNode()), iconKeyOf(dir.path("b"), openFlags, 0));
        QCOMPARE(iconKey(a), iconKeyOf(dir.path("a"), SHGFI::SMALLICON, 0));
        tree.ExpandNode(a);
        QCOMPARE(iconKey(a), iconKeyOf(dir.path("a"), openFlags, 0));
        tree.collapse(a);
        QCOMPARE(iconKey(a), iconKeyOf(dir.path("a"), SHGFI::SMALLICON, 0));
        QVERIFY(tree.isExpanded(parent));
    }

    // In list style, one wheel notch moves the horizontal bar by one single step; the details
    // style scrolls vertically instead.
    void wheelScrollsTheListStyleSideways()
    {
        TestDir dir;
        QStringList files;
        for (int i = 0; i < 300; ++i)
            files << QStringLiteral("file%1.txt").arg(i);
        dir.createFiles(files);
        TPTShellList list;
        list.Folder().SetPath(dir.path());
        list.SetViewStyle(TPTCustomShellList::vsList);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar* across = list.IconView()->horizontalScrollBar();
        QTRY_VERIFY(across->maximum() > 0);
        QCOMPARE(across->value(), 0);
        turnWheel(list.IconView()->viewport());
        QCOMPARE(across->value(), across->singleStep());
        // The details style scrolls downwards as usual.
        list.SetViewStyle(TPTCustomShellList::vsReport);
        QScrollBar* down = list.DetailsView()->verticalScrollBar();
        QTRY_VERIFY(down->maximum() > 0);
        turnWheel(list.DetailsView()->viewport());
        QVERIFY(down->value() > 0);
    }

    // The wheel is sent to the window at a point over the tree while the list has focus, and only
    // the tree must scroll.
    void wheelGoesToTheControlUnderTheMouse()
    {
        TestDir dir;
        for (int i = 0; i < 200; ++i)
            dir.createDir(QStringLiteral("folder%1").arg(i));
        QSplitter window;
        auto* tree = new TPTShellTree(&window);
        auto* list = new TPTShellList(&window);
        tree->SetShellList(list);
        tree->SetCurrentPath(dir.path());
        tree->ExpandNode(tree->SelectedNode());
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->CurrentView()->setFocus();
        QScrollBar* treeBar = tree->verticalScrollBar();
        QTRY_VERIFY(treeBar->maximum() > 0);
        const int before = treeBar->value();
        // The window system hands the turn to the window; the widget under the mouse gets it.
        const QPoint inTree = tree->viewport()->mapTo(&window, tree->viewport()->rect().center());
        QWheelEvent wheel(inTree, window.mapToGlobal(inTree), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.windowHandle(), &wheel);
        QTRY_VERIFY(treeBar->value() > before);
        QCOMPARE(list->DetailsView()->verticalScrollBar()->value(), 0);
    }
};

TARNWICK_TEST_MAIN(TestShellDrawing)
#include "tst_shelldrawing.moc"
