/*
 * Exercises the program-launching helpers without starting real processes. A LaunchRecorder
 * captures each launch request, and a replaced message-box handler stands in for the user's
 * answers. OpenFileByKind is driven with a plain document, an executable binary and an executable
 * script, checking which kind of request comes out and whether the user was asked.
 * RunCommandWithFiles is checked for how it splits a command line and where it places the file
 * arguments.
 */
#include "LaunchRecorder.h"
#include "TestDir.h"
#include "TestMain.h"
#include "platform/MsgBox.h"
#include "platform/StartProgram.h"

#include <QFile>
#include <QMessageBox>

namespace {
// Creates the file in the test folder and adds the owner's execute bit so the launcher treats it
// as a program rather than a document.
QString executable(TestDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.createFile(name, data);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}
} // namespace

class TestStartProgram : public QObject
{
    Q_OBJECT
private slots:
    // Clears the message-box handler after every test, because the installed lambdas capture
    // locals of a test that has already returned.
    void cleanup() { setMsgBoxHandler({}); }

    void opensByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("launched"); // -1: nothing started
        QTest::newRow("document") << "document" << 0 << int(LaunchRequest::Document);
        QTest::newRow("program") << "elf" << 0 << int(LaunchRequest::Program);
        // Only scripts prompt: Yes runs the script as a program, No opens it as a document, and
        // Cancel starts nothing, so OpenFileByKind returns false.
        QTest::newRow("script run") << "script" << MsgBoxResult::Yes << int(LaunchRequest::Program);
        QTest::newRow("script opened")
            << "script" << MsgBoxResult::No << int(LaunchRequest::Document);
        QTest::newRow("script cancelled") << "script" << MsgBoxResult::Cancel << -1;
    }

    void opensByKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(int, launched);
        TestDir dir;
        QString path;
        // The binary's header is split into two literals because a hex escape is greedy: as one
        // literal, the escape after the backslash would also swallow the hex digits E and F that
        // follow.
        if (kind == "document")
            path = dir.createFile("letter.txt", "Dear");
        else if (kind == "elf")
            path = executable(dir, "tool",
                              QByteArray("\x7f"
                                         "ELF\x02\x01\x01",
                                         7));
        else
            path = executable(dir, "run.sh", "#!/bin/sh\necho hi\n");
        // Counts prompts so the test can require exactly one for a script and none for the other
        // kinds.
        int asked = 0;
        setMsgBoxHandler([&](QMessageBox&) {
            ++asked;
            return answer;
        });
        LaunchRecorder recorder;
        QCOMPARE(OpenFileByKind(path), launched >= 0);
        QCOMPARE(asked, kind == "script" ? 1 : 0);
        QCOMPARE(recorder.requests.size(), launched >= 0 ? 1 : 0);
        if (launched >= 0) {
            QCOMPARE(int(recorder.requests.first().kind), launched);
            QCOMPARE(recorder.requests.first().target, path);
            // Only program launches are expected to run with the file's own folder as their
            // working directory.
            if (launched == LaunchRequest::Program)
                QCOMPARE(recorder.requests.first().workingDirectory, dir.path());
        }
    }

    void aFailedStartIsReported()
    {
        TestDir dir;
        const QString path = dir.createFile("odd.zzz", "?");
        QString message;
        setMsgBoxHandler([&](QMessageBox& box) {
            message = box.text();
            return MsgBoxResult::Ok;
        });
        // A recorder built with false makes each start fail, which must produce an error box that
        // names the file.
        LaunchRecorder recorder(false);
        QVERIFY(!OpenFileByKind(path));
        QVERIFY(message.contains("odd.zzz"));
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Without a placeholder the files are appended after the command's own arguments; with %f
        // they go where it stands and the remaining arguments follow. A quoted program name loses
        // its quotes, and file names that start with a dash or hold a blank pass through as single
        // arguments.
        QTest::newRow("files appended") << "editor --new"
                                        << "editor" << QStringList({"--new", "/d/-a", "/d/b c"});
        QTest::newRow("files in place") << "\"my tool\" %f --end"
                                        << "my tool" << QStringList({"/d/-a", "/d/b c", "--end"});
    }

    void commandLines()
    {
        QFETCH(QString, command);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        LaunchRecorder recorder;
        QVERIFY(RunCommandWithFiles(command, {"/d/-a", "/d/b c"}));
        QCOMPARE(recorder.requests.size(), 1);
        QCOMPARE(recorder.requests.first().kind, LaunchRequest::Program);
        QCOMPARE(recorder.requests.first().target, program);
        QCOMPARE(recorder.requests.first().arguments, arguments);
        // A command made only of blanks starts nothing and returns false.
        QVERIFY(!RunCommandWithFiles("   ", {"/x"}));
    }
};

TARNWICK_TEST_MAIN(TestStartProgram)
#include "tst_startprogram.moc"
