/*
 * Exercises the shell folder tree on real temporary directories: selecting a path enumerates only
 * what it must, GoUp stops at the root, RefreshTree keeps expansion and selection, new folders
 * appear, and OnAddItem filters entries. Each test builds folders with TestDir, drives the tree
 * through its public calls, and reads back selection and child captions through the Qt model. The
 * Linked fixture wires tree, list and combo together and counts list fills, tree changes and combo
 * folder changes, so a test can check that one user action updates each control exactly once.
 * Tests that show the widget wait with QTRY because new folders and keyboard selection reach the
 * controls later, through the event loop.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "shell/ShellCombo.h"
#include "shell/ShellList.h"
#include "shell/ShellTree.h"
#include "shell/UPTShellUtils.h"

#include <QDir>
#include <QElapsedTimer>

namespace {
// Reads the column-0 text of every child row of node, in model order, so tests can compare both
// which folders were enumerated and their sort order as one plain list; an invalid index reads the
// top-level rows.
QStringList childTexts(TPTCustomShellTree& tree, const QModelIndex& node)
{
    QStringList texts;
    for (int row = 0; row < tree.model()->rowCount(node); ++row)
        texts << tree.model()->index(row, 0, node).data().toString();
    return texts;
}

// Counts the combo's folder changes.
class CountingCombo : public TPTShellCombo
{
public:
    int changes = 0;

protected:
    // The base is still called after counting, so the combo keeps its normal reaction to a folder
    // change and the counter only observes.
    void FolderChanged() override
    {
        ++changes;
        TPTShellCombo::FolderChanged();
    }
};

// A tree, list and combo linked the way an explorer window links them.
struct Linked
{
    // The controls are linked, filled and refreshed before the callbacks are attached, so the
    // fills done during setup are not counted.
    Linked()
    {
        tree.SetShellList(&list);
        combo.SetShellTree(&tree);
        combo.FillCombo();
        tree.RefreshTree();
        list.OnFillStart = [this](TPTCustomShellList*) {
            ++listFills;
        };
        tree.OnChange = [this](TPTCustomShellTree*, const QModelIndex&) {
            ++treeChanges;
        };
        // The combo counter is a virtual override that already runs during FillCombo, unlike the
        // lambdas attached afterwards, so it is zeroed here.
        combo.changes = 0;
    }
    void resetCounts()
    {
        listFills = 0;
        treeChanges = 0;
        combo.changes = 0;
    }
    TPTShellTree tree;
    TPTShellList list;
    CountingCombo combo;
    int listFills = 0;
    int treeChanges = 0;
};
} // namespace

class TestShellTree : public QObject
{
    Q_OBJECT
private slots:
    // SelectFolder enumerates only the nodes on the way to the target: the parent of a/b lists b
    // and other (the file is left out), while b stays unpopulated until ExpandNode is called.
    void selectFolderWalksDownLazily()
    {
        TestDir dir;
        dir.createDir("a/b/c");
        dir.createDir("a/other");
        dir.createFile("a/file.txt");
        TPTShellTree tree;
        tree.FillTree();
        const QModelIndex root = tree.RootNode();
        QVERIFY(root.isValid());
        QVERIFY(tree.isExpanded(root));
        // SelectFolder takes an id list, so the test path is converted with PathToIdList and held
        // by IdListPtr for the call.
        IdListPtr target(PathToIdList(dir.path("a/b")));
        tree.SelectFolder(target.get());
        QCOMPARE(tree.SelectedPath(), dir.path("a/b"));
        QCOMPARE(tree.CurrentFolder().Path(), dir.path("a/b"));
        // Its parent was enumerated: folders only, sorted.
        const QModelIndex selected = tree.SelectedNode();
        QCOMPARE(childTexts(tree, selected.parent()), QStringList({"b", "other"}));
        // The selected node itself is not enumerated until expanded.
        TPTShTreeNode* node = tree.Model()->nodeOf(selected);
        QVERIFY(!node->populated);
        QVERIFY(node->hasButton);
        tree.ExpandNode(selected);
        QCOMPARE(childTexts(tree, selected), QStringList({"c"}));
        // A folder without subfolders loses its expand button when expanded.
        const QModelIndex c = tree.model()->index(0, 0, selected);
        tree.ExpandNode(c);
        QVERIFY(!tree.model()->hasChildren(c));
    }

    void setCurrentPathAndGoUp()
    {
        TestDir dir;
        dir.createDir("x/y");
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("x/y"));
        QCOMPARE(tree.SelectedPath(), dir.path("x/y"));
        // GoUp(1) moves to the parent; GoUp(100) asks for more levels than exist and ends at the
        // root instead of failing.
        tree.GoUp(1);
        QCOMPARE(tree.SelectedPath(), dir.path("x"));
        tree.GoUp(100);
        QCOMPARE(tree.SelectedNode(), tree.RootNode());
        // A text that is no path selects the root.
        tree.SetCurrentPath(dir.path("x"));
        tree.SetCurrentPath(QStringLiteral("no such place"));
        QCOMPARE(tree.SelectedNode(), tree.RootNode());
    }

    void refreshKeepsExpansionAndSelection()
    {
        TestDir dir;
        dir.createDir("p/keep/deep");
        dir.createDir("p/gone/inner");
        TPTShellTree tree;
        tree.FillTree();
        // Selecting a deep path expands each ancestor on the way down, which is why keep is
        // already expanded before the refresh.
        tree.SetCurrentPath(dir.path("p/keep/deep"));
        const QModelIndex keep = tree.SelectedNode().parent();
        QVERIFY(tree.isExpanded(keep));
        dir.createDir("p/new");
        // p/new exists only on disk until RefreshTree; afterwards it appears among p's children in
        // sorted order while the selection and the expansion of keep survive.
        tree.RefreshTree();
        QCOMPARE(tree.SelectedPath(), dir.path("p/keep/deep"));
        QVERIFY(tree.isExpanded(tree.SelectedNode().parent()));
        QCOMPARE(childTexts(tree, tree.SelectedNode().parent().parent()),
                 QStringList({"gone", "keep", "new"}));
        // A selected folder that vanished hands the selection to its parent.
        tree.SetCurrentPath(dir.path("p/gone/inner"));
        QVERIFY(QDir(dir.path("p/gone")).removeRecursively());
        // The selection sat inside the removed p/gone, so the refresh moves it up to the nearest
        // surviving folder, p, whose children are now keep and new.
        tree.RefreshTree();
        QCOMPARE(tree.SelectedPath(), dir.path("p"));
        QCOMPARE(childTexts(tree, tree.SelectedNode()), QStringList({"keep", "new"}));
    }

    void refreshMatchesManyFoldersByName()
    {
        TestDir dir;
        QStringList expected;
        for (int i = 0; i < 300; ++i) {
            // Zero-padded names make sorted order equal creation order, e.g. folder007 before
            // folder150, so the expected list needs no sorting.
            const QString name = QStringLiteral("folder%1").arg(i, 3, 10, QLatin1Char('0'));
            dir.createDir("p/" + name);
            expected << name;
        }
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("p"));
        tree.ExpandNode(tree.SelectedNode());
        QCOMPARE(childTexts(tree, tree.SelectedNode()), expected);
        // A folder whose contents changed is still the same folder; only what is new comes.
        dir.createDir("p/folder150/inside");
        QVERIFY(QDir(dir.path("p/folder007")).removeRecursively());
        dir.createDir("p/added");
        expected.removeOne("folder007");
        // added sorts before every folderNNN name, which is why it goes to the front of the
        // expected list rather than the end.
        expected.prepend("added");
        tree.RefreshTree();
        QCOMPARE(childTexts(tree, tree.SelectedNode()), expected);
    }

    void newFolderIsCreatedAndShown()
    {
        TestDir dir;
        dir.createDir("place");
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("place"));
        // NewFolder creates New Folder inside the selected folder on disk and shows it as that
        // node's only child.
        QVERIFY(tree.NewFolder());
        QVERIFY(QFileInfo(dir.path("place/New Folder")).isDir());
        QCOMPARE(childTexts(tree, tree.SelectedNode()), QStringList({"New Folder"}));
    }

    void showsNewFoldersOfExpandedFolders()
    {
        TestDir dir;
        dir.createDir("w/old");
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("w"));
        tree.ExpandNode(tree.SelectedNode());
        // The tree is shown and focused before w/fresh is created; the new folder must then appear
        // without any RefreshTree call, within four seconds, while the selection stays on w.
        tree.show();
        tree.setFocus();
        QCOMPARE(childTexts(tree, tree.SelectedNode()), QStringList({"old"}));
        dir.createDir("w/fresh");
        QTRY_COMPARE_WITH_TIMEOUT(childTexts(tree, tree.SelectedNode()),
                                  QStringList({"fresh", "old"}), 4000);
        QCOMPARE(tree.SelectedPath(), dir.path("w"));
    }

    void addItemRefusesNodes()
    {
        TestDir dir;
        dir.createDir("r/hidden-away");
        dir.createDir("r/shown");
        TPTShellTree tree;
        // Setting allow to false for the display name hidden-away refuses that node; every other
        // folder is allowed.
        tree.OnAddItem = [](TPTCustomShellTree*, ShellFolder* folder, PCItemIDList,
                            PCItemIDList rel, std::uint32_t, bool& allow) {
            allow = GetDisplayName(folder, rel, dnNormal) != QLatin1String("hidden-away");
        };
        tree.FillTree();
        tree.SetCurrentPath(dir.path("r/shown"));
        QCOMPARE(childTexts(tree, tree.SelectedNode().parent()), QStringList({"shown"}));
        // A refused folder on the way down ends the walk at the deepest node reached.
        tree.SetCurrentPath(dir.path("r/hidden-away"));
        QCOMPARE(tree.SelectedPath(), dir.path("r"));
    }

    void choosingInOneMovesTheOthersOnce()
    {
        TestDir dir;
        dir.createFile("one/a.txt");
        dir.createFile("two/b.txt");
        Linked linked;
        // Discards whatever the Linked constructor left in the counters so each step below starts
        // from zero.
        linked.resetCounts();
        // From the tree.
        linked.tree.SetCurrentPath(dir.path("one"));
        QCOMPARE(linked.listFills, 1);
        QCOMPARE(linked.treeChanges, 1);
        QCOMPARE(linked.combo.changes, 1);
        QCOMPARE(linked.list.Folder().Path(), dir.path("one"));
        QCOMPARE(linked.combo.CurrentFolder().Path(), dir.path("one"));
        QCOMPARE(linked.combo.currentText(), QStringLiteral("one"));
        // From the list: open the parent, then a folder in it.
        linked.resetCounts();
        linked.list.GoUp(1);
        QCOMPARE(linked.tree.SelectedPath(), dir.path());
        QCOMPARE(linked.listFills, 1);
        QCOMPARE(linked.combo.changes, 1);
        linked.resetCounts();
        // Expects two to sort last among the temporary folder's items; the next line checks that
        // before opening it.
        const int two = linked.list.Count() - 1;
        QCOMPARE(linked.list.ItemData(two)->FileName(), QStringLiteral("two"));
        linked.list.OpenItem(two);
        QCOMPARE(linked.tree.SelectedPath(), dir.path("two"));
        QCOMPARE(linked.combo.CurrentFolder().Path(), dir.path("two"));
        QCOMPARE(linked.listFills, 1);
        QCOMPARE(linked.treeChanges, 1);
        QCOMPARE(linked.combo.changes, 1);
        // From the combo: its entry one level up (the temporary folder).
        linked.resetCounts();
        // GoUp on the combo moves to its entry one level up; the tree and list follow, each with a
        // single update.
        linked.combo.GoUp(1);
        QCOMPARE(linked.tree.SelectedPath(), dir.path());
        QCOMPARE(linked.list.Folder().Path(), dir.path());
        QCOMPARE(linked.listFills, 1);
        QCOMPARE(linked.treeChanges, 1);
        QCOMPARE(linked.combo.changes, 1);
    }

    void keyboardSelectionReachesTheListWhenItRests()
    {
        TestDir dir;
        dir.createDir("k/first");
        dir.createDir("k/second");
        Linked linked;
        linked.tree.SetCurrentPath(dir.path("k/first"));
        linked.tree.show();
        linked.tree.setFocus();
        linked.resetCounts();
        QElapsedTimer timer;
        timer.start();
        // Key_Down moves the tree selection and fires OnChange at once, but the list keeps its old
        // folder until the key has rested.
        QTest::keyClick(&linked.tree, Qt::Key_Down);
        QCOMPARE(linked.tree.SelectedPath(), dir.path("k/second"));
        QCOMPARE(linked.treeChanges, 1);
        QCOMPARE(linked.list.Folder().Path(), dir.path("k/first"));
        QTRY_COMPARE_WITH_TIMEOUT(linked.list.Folder().Path(), dir.path("k/second"), 2000);
        // Allows 5% and 20 ms of timer slack: with a rest of 1000 ms the bound would be 930 ms.
        QVERIFY(timer.elapsed() >= TPTCustomShellTree::KeyboardRestMs * 95 / 100 - 20);
        QCOMPARE(linked.listFills, 1);
        QCOMPARE(linked.combo.changes, 1);
    }

    void comboShowsTheChain()
    {
        TestDir dir;
        dir.createDir("c1/c2");
        TPTShellCombo combo;
        combo.FillCombo();
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(combo.Item(0)->Indent, 0);
        // Setting the path on CurrentFolder moves the combo selection, so currentIndex is read
        // only afterwards.
        combo.CurrentFolder().SetPath(dir.path("c1/c2"));
        const int selected = combo.currentIndex();
        QCOMPARE(combo.currentText(), QStringLiteral("c2"));
        // Counting slashes gives the folder depth of the clean path; for a path such as /t/x/c1/c2
        // that is 4, so c2 is expected at indent 6 and c1 at 5.
        const int depth = QDir::cleanPath(dir.path("c1/c2")).count(QLatin1Char('/'));
        // Desktop 0, Computer 1, the root drive 2, then one level per folder.
        QCOMPARE(combo.Item(selected)->Indent, depth + 2);
        QCOMPARE(combo.Item(selected - 1)->Caption, QStringLiteral("c1"));
        QCOMPARE(combo.Item(selected - 1)->Indent, depth + 1);
        // The drives follow Computer at indent 2.
        int computer = -1;
        // Keeps the last entry captioned Computer; -1 remains if none exists, which the check
        // below rejects.
        for (int i = 0; i < combo.ItemCount(); ++i)
            if (combo.Item(i)->Caption == QLatin1String("Computer"))
                computer = i;
        QVERIFY(computer > 0);
        QCOMPARE(combo.Item(computer)->Indent, 1);
        QCOMPARE(combo.Item(computer + 1)->Indent, 2);
        // Going up one level moves to the nearest entry above with a smaller indent.
        combo.GoUp(1);
        QCOMPARE(combo.CurrentFolder().Path(), dir.path("c1"));
        QCOMPARE(combo.currentText(), QStringLiteral("c1"));
        // Choosing an entry moves the current folder there.
        combo.setCurrentIndex(0);
        emit combo.activated(0);
        QCOMPARE(combo.CurrentFolder().IdList(), nullptr);
    }
};

TARNWICK_TEST_MAIN(TestShellTree)
#include "tst_shelltree.moc"
