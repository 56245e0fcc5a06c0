/*
 * Pins down the behaviour of small platform helpers: wildcard matching of file names, adding a
 * trailing separator, the IIf selector and disk-space queries. Each data-driven slot lists cases
 * whose expected results define the rules the helpers keep, so changing a helper means checking
 * every row.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/Utility.h"

class TestUtility : public QObject
{
    Q_OBJECT
private slots:
    void wildcardMatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("expected");
        // Letters compare without regard to case, as "file.txt" against "*.TXT" shows, but
        // accented letters do not fold, as the row with é shows.
        QTest::newRow("star extension any case") << "file.txt"
                                                 << "*.TXT" << true;
        QTest::newRow("extension after another") << "A.TXT.BAK"
                                                 << "*.TXT" << false;
        // A star does not retry every start position: once the rest of the spec has matched, text
        // left over in the name fails the match, so "A.TXT.TXT" fails "*.TXT" even though its
        // final segment agrees.
        QTest::newRow("only first complete segment") << "A.TXT.TXT"
                                                     << "*.TXT" << false;
        QTest::newRow("repeated extension") << "X.BAK.BAK"
                                            << "*.BAK" << false;
        // A run that agrees only partly is dropped and the search goes on, so "A.B.TXT" matches.
        // The search resumes after the failed run, though, so in "AAAB" against "*AAB" the run
        // from the first letter breaks at the third and no later start succeeds.
        QTest::newRow("partial agreement goes on") << "A.B.TXT"
                                                   << "*.TXT" << true;
        QTest::newRow("resumes after partial run") << "AAAB"
                                                   << "*AAB" << false;
        // A standalone question mark needs a character ("AB?" fails "AB"), but one directly after
        // a star matches nothing here, so "A*?B" accepts the two-letter "AB".
        QTest::newRow("question after star consumes nothing") << "AB"
                                                              << "A*?B" << true;
        QTest::newRow("question mark") << "ABC"
                                       << "A?C" << true;
        QTest::newRow("trailing star") << "AB"
                                       << "AB*" << true;
        QTest::newRow("trailing question") << "AB"
                                           << "AB?" << false;
        // A trailing dot in the spec needs a real dot in the name; it is not read as "no
        // extension".
        QTest::newRow("dot needs a dot") << "README"
                                         << "*." << false;
        QTest::newRow("trailing dot") << "README."
                                      << "*." << true;
        QTest::newRow("star matches any name") << "x"
                                               << "*" << true;
        // A star needs at least one character, and an empty spec matches nothing.
        QTest::newRow("star and empty name") << ""
                                             << "*" << false;
        QTest::newRow("empty spec") << "x"
                                    << "" << false;
        QTest::newRow("accented letters do not fold")
            << QString::fromUtf8("é") << QString::fromUtf8("É") << false;
        QTest::newRow("spec ends with name left") << "ABC"
                                                  << "AB" << false;
        QTest::newRow("tilde prefix") << "~backup.doc"
                                      << "~*" << true;
    }
    void wildcardMatch()
    {
        QFETCH(QString, name);
        QFETCH(QString, spec);
        QFETCH(bool, expected);
        QCOMPARE(WildcardMatch(name, spec), expected);
    }

    void addBackslash_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The helper appends a forward slash, leaves a path that already ends in one alone and
        // returns an empty input unchanged.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("folder") << "/home"
                                << "/home/";
        QTest::newRow("already ends") << "/home/"
                                      << "/home/";
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void addBackslash()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(AddBackslash(input), expected);
    }

    // IIf is called as an ordinary function, so both branch expressions are evaluated before it
    // chooses; arguments with side effects all run.
    void iifEvaluatesBoth()
    {
        int evaluated = 0;
        auto count = [&](int v) {
            ++evaluated;
            return v;
        };
        QCOMPARE(IIf(true, count(1), count(2)), 1);
        QCOMPARE(evaluated, 2);
        QCOMPARE(IIf<QString>(false, "yes", "no"), QString("no"));
    }

    void diskSpace()
    {
        TestDir dir;
        const DiskSpace space = GetDiskSpace(dir.path());
        QVERIFY(space.totalBytes > 0);
        QVERIFY(space.freeBytes <= space.totalBytes);
        // A folder that does not exist gives zero for both totals instead of an error.
        const DiskSpace missing = GetDiskSpace(dir.path("no/such/folder"));
        QCOMPARE(missing.totalBytes, 0.0);
        QCOMPARE(missing.freeBytes, 0.0);
    }
};

TARNWICK_TEST_MAIN_CORE(TestUtility)
#include "tst_utility.moc"
