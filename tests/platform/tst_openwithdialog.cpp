/*
 * Checks OpenWithDialog against fake desktop applications written into the XDG data and config
 * directories before any test runs. The dialog lists applications for the files' content type, and
 * pressing Ok either starts the chosen application or runs a typed command with the files. Most
 * tests install a LaunchRecorder and compare the launch request; the last starts a real shell
 * script and waits for the record it writes.
 */
#include "LaunchRecorder.h"
#include "TestDir.h"
#include "TestMain.h"
#include "platform/MsgBox.h"
#include "platform/OpenWithDialog.h"
#include "platform/StartProgram.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace {
void writeFile(const QString& path, const QByteArray& data)
{
    // Creates any missing parent directories first: section('/', 0, -2) keeps everything before
    // the last slash, so /x/applications/a.desktop gives /x/applications.
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

QString dataHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME");
}

// Where the test application writes the arguments it was started with.
QString launchRecord()
{
    return dataHome() + "/tarnwick-test/arguments";
}

QStringList listed(const OpenWithDialog& dialog)
{
    QStringList names;
    auto* list = dialog.findChild<QListWidget*>("lstApplications");
    // Names come back in row order, so callers can check which application is listed first.
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

void choose(OpenWithDialog& dialog, const QString& name)
{
    auto* list = dialog.findChild<QListWidget*>("lstApplications");
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    // Exactly one exact match is required, so a name listed twice or not at all fails here rather
    // than selecting something else.
    QCOMPARE(items.size(), 1);
    list->setCurrentItem(items.first());
}

void clickOk(OpenWithDialog& dialog)
{
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}
} // namespace

class TestOpenWithDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The desktop's application lists are read once, at their first use: the fake
        // applications must exist before that.
        const QString script = dataHome() + "/tarnwick-test/record.sh";
        // The script prints each argument on its own line into a temporary file and then renames
        // it, so the record appears only when complete and the waiting test never reads half of
        // it.
        writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + launchRecord().toUtf8() +
                              ".tmp'\nmv '" + launchRecord().toUtf8() + ".tmp' '" +
                              launchRecord().toUtf8() + "'\n");
        // Adds owner execute permission so the desktop entries can run the script directly.
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        writeFile(dataHome() + "/applications/tarnwick-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Tarnwick Test Viewer\nExec=" +
                      script.toUtf8() + " %F\nMimeType=text/plain;\n");
        writeFile(dataHome() + "/applications/tarnwick-editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Tarnwick Test Editor\nExec=" +
                      script.toUtf8() + " %F\n");
        // The desktop finds the types applications declare through this cache, which
        // update-desktop-database keeps.
        writeFile(dataHome() + "/applications/mimeinfo.cache",
                  "[MIME Cache]\ntext/plain=tarnwick-viewer.desktop;\n");
        // The editor declares no type of its own: only the user's associations give it one.
        writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                  "[Added Associations]\ntext/plain=tarnwick-editor.desktop;\n"
                  "[Default Applications]\ntext/plain=tarnwick-editor.desktop;\n");
    }

    void cleanup() { setMsgBoxHandler({}); }

    void applicationsForTheContentType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // The editor comes first because mimeapps.list makes it the default for text/plain; the
        // viewer follows through mimeinfo.cache.
        const QStringList both{"Tarnwick Test Editor", "Tarnwick Test Viewer"};
        QTest::newRow("text file: the default first, then the type's own")
            << "notes.txt" << QByteArray("some words\n") << both << QStringList{};
        QTest::newRow("typed by contents, not by name")
            << "README" << QByteArray("plain words\n") << both << QStringList{};
        QTest::newRow("picture: neither")
            << "picture.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << QStringList{} << both;
    }
    void applicationsForTheContentType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        TestDir dir;
        const OpenWithDialog dialog({dir.createFile(name, data)});
        const QStringList names = listed(dialog);
        if (!expected.isEmpty())
            QCOMPARE(names.mid(0, 1), expected.mid(0, 1));
        for (const QString& app : expected)
            QVERIFY2(names.contains(app), qPrintable(names.join(", ")));
        for (const QString& app : absent)
            QVERIFY2(!names.contains(app), qPrintable(names.join(", ")));
    }

    void chosenApplicationGetsTheFiles()
    {
        TestDir dir;
        const QStringList files{dir.createFile("a.txt", "a"), dir.createFile("b.txt", "b")};
        OpenWithDialog dialog(files);
        choose(dialog, "Tarnwick Test Viewer");
        LaunchRecorder recorder;
        clickOk(dialog);
        // One application request is expected, naming the viewer's desktop file and carrying both
        // files in their given order.
        QCOMPARE(recorder.requests,
                 (QList<LaunchRequest>{
                     {LaunchRequest::Application, "tarnwick-viewer.desktop", files, {}}}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void customCommandRunsWithTheFiles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Without %f the files go after the command's own arguments; with it they take its place,
        // and quotes keep a program name with a blank whole.
        QTest::newRow("files appended") << "viewer --big"
                                        << "viewer" << QStringList{"--big", "F1", "F2"};
        QTest::newRow("files where %f stands")
            << "tool -i %f -o out"
            << "tool" << QStringList{"-i", "F1", "F2", "-o", "out"};
        QTest::newRow("quoted program name") << "\"my tool\" %f"
                                             << "my tool" << QStringList{"F1", "F2"};
    }
    void customCommandRunsWithTheFiles()
    {
        QFETCH(QString, command);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        TestDir dir;
        // A name with a blank and one starting with a dash check that each path reaches the
        // program as one unchanged argument.
        const QStringList files{dir.createFile("one two.txt", "1"), dir.createFile("-x.txt", "2")};
        OpenWithDialog dialog(files);
        // A command typed wins over an application chosen before.
        choose(dialog, "Tarnwick Test Viewer");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("txtCommand"), command);
        // The anchored patterns replace only whole F1 and F2 entries with the real paths, leaving
        // other arguments untouched.
        arguments.replaceInStrings(QRegularExpression("^F1$"), files[0]);
        arguments.replaceInStrings(QRegularExpression("^F2$"), files[1]);
        LaunchRecorder recorder;
        clickOk(dialog);
        QCOMPARE(recorder.requests,
                 (QList<LaunchRequest>{{LaunchRequest::Program, program, arguments, {}}}));
    }

    void failedStartIsReportedAndTheDialogStays()
    {
        TestDir dir;
        OpenWithDialog dialog({dir.createFile("a.txt", "a")});
        QTest::keyClicks(dialog.findChild<QLineEdit*>("txtCommand"), "missing-program");
        QStringList messages;
        setMsgBoxHandler([&](QMessageBox& box) {
            messages << box.text();
            return int(MsgBoxResult::Ok);
        });
        LaunchRecorder recorder(false);
        clickOk(dialog);
        // The one recorded attempt must end in exactly this message, with the dialog left not
        // accepted.
        QCOMPARE(recorder.requests.size(), 1);
        QCOMPARE(messages, QStringList{"The program could not be started."});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void nothingChosenStartsNothing()
    {
        TestDir dir;
        OpenWithDialog dialog({dir.createFile("a.txt", "a")});
        LaunchRecorder recorder;
        // With neither an application chosen nor a command typed, openFiles returns false and
        // requests no launch.
        QVERIFY(!dialog.openFiles());
        QVERIFY(recorder.requests.isEmpty());
    }

    void applicationReallyStarts()
    {
        TestDir dir;
        const QString file = dir.createFile("start me.txt", "x");
        // Removing any old record first means its appearance proves that this launch ran the
        // script.
        QFile::remove(launchRecord());
        OpenWithDialog dialog({file});
        choose(dialog, "Tarnwick Test Viewer");
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Polls for up to ten seconds, since the application runs apart from the test and the
        // record appears only after the script's rename.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launchRecord()), 10000);
        QFile record(launchRecord());
        QVERIFY(record.open(QIODevice::ReadOnly));
        // %F passes the single file as one argument, so the record holds its path in local file
        // name encoding followed by one newline.
        QCOMPARE(record.readAll(), QFile::encodeName(file) + '\n');
    }
};

TARNWICK_TEST_MAIN(TestOpenWithDialog)
#include "tst_openwithdialog.moc"
