/*
 * Tests the top-level dispatch of the tarnwick-cli command runner. run hands the arguments to
 * runCli with in-memory output and error streams, so help text, the version line and usage errors
 * can be checked without starting a process. Usage errors return 2 and print both a message and
 * the general usage text.
 */
#include "TestMain.h"
#include "cli/CliCommands.h"

class TestCli : public QObject
{
    Q_OBJECT
    int run(const QStringList& arguments, QString* out = nullptr, QString* err = nullptr)
    {
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        // runCli expects the program name as the first argument, the way argv does.
        const int status = runCli(QStringList{"tarnwick-cli"} + arguments, outStream, errStream);
        outStream.flush();
        errStream.flush();
        if (out)
            *out = outText;
        if (err)
            *err = errText;
        return status;
    }
private slots:
    // Setting the version here makes the --version output predictable, as the expected line shows.
    void initTestCase() { QCoreApplication::setApplicationVersion("1.12"); }
    void helpAndVersion()
    {
        QString out;
        QCOMPARE(run({"--help"}, &out), 0);
        QVERIFY(out.startsWith("usage: tarnwick-cli"));
        QCOMPARE(run({"--version"}, &out), 0);
        QCOMPARE(out, QString("tarnwick-cli 1.12\n"));
    }
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{} << "no command given";
        QTest::newRow("unknown") << QStringList{"frobnicate"} << "unknown command 'frobnicate'";
        // An unknown option at the top level is reported as an unknown command.
        QTest::newRow("option") << QStringList{"--bogus"} << "unknown command '--bogus'";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QString err;
        QCOMPARE(run(arguments, nullptr, &err), 2);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(err.contains("usage: tarnwick-cli"));
    }
};

TARNWICK_TEST_MAIN_CORE(TestCli)
#include "tst_cli.moc"
