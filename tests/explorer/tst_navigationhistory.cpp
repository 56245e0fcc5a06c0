/*
 * Checks NavigationHistory as a list of visited paths with a current position. record appends a
 * path. back and forward move the position and return the path there, or an empty optional at
 * either end. backMenu and forwardMenu list neighbouring entries as accelerator labels paired with
 * entry indices, and choose jumps to an item's index. The cases show that duplicates are kept and
 * that recording after going back appends at the end rather than dropping the forward entries.
 */
#include "TestMain.h"
#include "explorer/NavigationHistory.h"

using Item = NavigationHistory::MenuItem;

class TestNavigationHistory : public QObject
{
    Q_OBJECT
    static NavigationHistory recorded(const QStringList& paths)
    {
        // Records each path in order, so the position ends on the last one.
        NavigationHistory history;
        for (const QString& path : paths)
            history.record(path);
        return history;
    }
private slots:
    void emptyHistoryDoesNothing()
    {
        NavigationHistory history;
        QVERIFY(!history.back());
        QVERIFY(!history.forward());
        QVERIFY(!history.canGoBack());
        QVERIFY(!history.canGoForward());
        QVERIFY(history.backMenu("/").isEmpty());
        QVERIFY(history.forwardMenu("/").isEmpty());
    }

    void recordingEnablesBackOnlyAfterTheFirst()
    {
        NavigationHistory history;
        history.record("/");
        QCOMPARE(history.position(), 0);
        QVERIFY(!history.canGoBack());
        history.record("/"); // duplicates are kept
        QCOMPARE(history.count(), 2);
        QVERIFY(history.canGoBack());
        QVERIFY(!history.canGoForward());
    }

    void backTwiceThenForward()
    {
        NavigationHistory history = recorded({"/", "/a", "/b"});
        // Going back from /b at index 2 lands on index 1, /a.
        QCOMPARE(history.back(), std::optional<QString>("/a"));
        QCOMPARE(history.back(), std::optional<QString>("/"));
        QVERIFY(!history.canGoBack());
        QVERIFY(history.canGoForward());
        // At index 0, back yields nothing and leaves the position alone, which is why the next
        // forward still returns /a.
        QVERIFY(!history.back());
        QCOMPARE(history.forward(), std::optional<QString>("/a"));
        QCOMPARE(history.forward(), std::optional<QString>("/b"));
        QVERIFY(!history.forward());
    }

    void openingAfterBackAppendsAtTheEnd()
    {
        NavigationHistory history = recorded({"/", "/a", "/b"});
        history.back();
        history.back();
        history.forward(); // at /a
        // The position is at index 1, yet /b stays and /c becomes index 3, so nothing is lost from
        // the forward side.
        history.record("/c");
        QCOMPARE(history.entries(), (QStringList{"/", "/a", "/b", "/c"}));
        QCOMPARE(history.position(), 3);
        QVERIFY(history.canGoBack());
        QVERIFY(!history.canGoForward());
    }

    void dropDownSkipsTheShownFolderAndChooses()
    {
        NavigationHistory history = recorded({"/", "/a", "/", "/b"});
        // With the position at index 3 (/b), items run from index 2 down to 0, labelled &1 to &3;
        // the repeated / is listed twice because entries are not merged.
        const QList<Item> back = history.backMenu("/b");
        QCOMPARE(back, (QList<Item>{{"&1 /", 2}, {"&2 /a", 1}, {"&3 /", 0}}));
        // Choosing the second item jumps straight to its stored index 1 and returns that path.
        QCOMPARE(history.choose(back[1]), QString("/a"));
        QCOMPARE(history.position(), 1);
        QVERIFY(history.canGoBack());
        QVERIFY(history.canGoForward());
        QCOMPARE(history.backMenu("/a"), (QList<Item>{{"&1 /", 0}}));
        // Forward items run in ascending index order from the one after the position.
        QCOMPARE(history.forwardMenu("/a"), (QList<Item>{{"&1 /", 2}, {"&2 /b", 3}}));
    }

    void dropDownOffersNineNearest()
    {
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths.append(QStringLiteral("/f%1").arg(i));
        NavigationHistory history = recorded(paths);
        // With twelve entries and the position at 11, only indices 10 down to 2 are offered; 1 and
        // 0 are left out.
        const QList<Item> back = history.backMenu("/f11");
        QCOMPARE(back.size(), 9);
        QCOMPARE(back.first(), (Item{"&1 /f10", 10}));
        QCOMPARE(back.last(), (Item{"&9 /f2", 2}));
    }
};

TARNWICK_TEST_MAIN_CORE(TestNavigationHistory)
#include "tst_navigationhistory.moc"
