/*
 * Qt Test cases for the main window's tool features: the Run box on the second toolbar, the drive
 * buttons, the user tools menu, the system tool commands and the clipboard viewer. Before each
 * test, init deletes the stored registry file and installs a message-box handler that records each
 * message and answers Ok. It also installs a launch hook that records every LaunchRequest instead
 * of starting a process, so tests compare what would have been launched and reported. PATH is
 * narrowed to a temporary directory holding only the programs a test installs, so each test
 * decides which programs can be found. cleanup removes the hooks and restores the PATH saved once
 * in initTestCase.
 */
#include "ShownMainWindow.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "app/MainForm.h"
#include "app/UserToolText.h"
#include "platform/IdList.h"
#include "platform/MsgBox.h"
#include "platform/ProgramStarter.h"
#include "platform/Registry.h"
#include "platform/ShellFolder.h"
#include "platform/StartProgram.h"
#include "platform/Volumes.h"
#include "settings/TPFormSettings.h"
#include "shell/ShellTree.h"
#include "widgets/ClipboardViewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

class TestTools : public QObject
{
    Q_OBJECT
    QStringList m_messages;
    // Every request handed to the launch hook, in order; the hook returns true, so the code under
    // test treats each as started.
    QList<LaunchRequest> m_launches;
    // Temporary directory that init makes the whole PATH; each init replaces it, so programs
    // installed by an earlier test are gone.
    std::unique_ptr<TestDir> m_bin;
    // PATH as the process had it, saved once and put back after every test.
    QByteArray m_path;

    // Writes a shell-script stub into the PATH directory and adds owner execute permission so a
    // PATH lookup finds it; the returned full path is what tests compare with
    // LaunchRequest::target.
    QString installProgram(const QString& name)
    {
        const QString path = m_bin->createFile(name, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

    // Types into the Run box's edit field and clicks OK, the same path a user takes.
    static void run(TfrmMain& main, const QString& text)
    {
        main.cboRun->setEditText(text);
        main.cmdRun->click();
    }

    // Items of the Run box's drop-down in index order, so index 0 is the newest command.
    static QStringList runList(const TfrmMain& main)
    {
        QStringList items;
        for (int i = 0; i < main.cboRun->count(); ++i)
            items << main.cboRun->itemText(i);
        return items;
    }

private slots:
    // Runs once before any init, so the saved PATH is the process's own and not one narrowed by an
    // earlier test.
    void initTestCase() { m_path = qgetenv("PATH"); }

    void init()
    {
        QFile::remove(TestEnvironment::home() + "/.config/tarnwick/user.reg");
        RegistryStore::resetShared();
        m_messages.clear();
        // Each message is stored as "Title: text", the form the tests compare against.
        setMsgBoxHandler([this](QMessageBox& box) {
            m_messages.append(box.windowTitle() + ": " + box.text());
            return MsgBoxResult::Ok;
        });
        m_launches.clear();
        SetLaunchHook([this](const LaunchRequest& launch) {
            m_launches.append(launch);
            return true;
        });
        // Only the programs a test installs are there to be started.
        m_bin = std::make_unique<TestDir>();
        qputenv("PATH", QFile::encodeName(m_bin->path()));
        // TERMINAL is unset and SHELL fixed so tests expecting xterm and /bin/bash do not depend
        // on the environment of the run.
        qunsetenv("TERMINAL");
        qputenv("SHELL", "/bin/bash");
    }

    void cleanup()
    {
        SetLaunchHook({});
        // Drops the stub volume list that driveButtons installs.
        SetVolumeSource({});
        qputenv("PATH", m_path);
    }

    void runBoxLayout()
    {
        auto main = showMainWindow();
        QStringList layout;
        for (QAction* item : main->ToolBar2->actions()) {
            QWidget* widget = main->ToolBar2->widgetForAction(item);
            // Separators have no widget of their own, so the action's object name stands in for
            // them.
            layout << (item->isSeparator() ? item->objectName() : widget->objectName());
        }
        QCOMPARE(layout.mid(0, 5),
                 (QStringList{"Panel2", "cboRun", "cmdRun", "sepDrives", "lblDrives"}));
        QCOMPARE(main->findChild<QLabel*>("Panel2")->text(), QString(" Run: "));
        QCOMPARE(main->findChild<QLabel*>("lblDrives")->text(), QString("Drives:"));
        QCOMPARE(main->cmdRun->text(), QString("OK"));
        QVERIFY(main->cboRun->isEditable());
        // The list starts empty because init removed the stored registry file.
        QCOMPARE(main->cboRun->count(), 0);
    }

    void runBoxStartsTheProgramWithItsParameters()
    {
        const QString tool = installProgram("tool");
        auto main = showMainWindow();
        // The launch's working directory is expected to be the folder selected in the tree.
        const QString folder = main->Tree1->SelectedPath();
        run(*main, "tool  -v file");
        // Split at the first blank only: the parameters keep the second blank.
        QCOMPARE(m_launches,
                 (QList<LaunchRequest>{{LaunchRequest::Program, tool, {"-v", "file"}, folder}}));
        // The list entry and the edit text keep the command exactly as typed, double blank
        // included.
        QCOMPARE(runList(*main), QStringList{"tool  -v file"});
        QCOMPARE(main->cboRun->currentText(), QString("tool  -v file"));
        QVERIFY(m_messages.isEmpty());
    }

    // Each row runs its commands in order and gives the expected drop-down list afterwards, newest
    // first.
    void runBoxListIsNewestFirst_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("list");
        // Running the newest entry again adds nothing.
        QTest::newRow("same text twice is listed once")
            << QStringList{"a", "a"} << QStringList{"a"};
        // Only a repeat of the newest entry merges; "a" after "b" is added again at the top.
        QTest::newRow("A, B, A") << QStringList{"a", "b", "a"} << QStringList{"a", "b", "a"};
        // A trailing blank makes the text different, so both entries are kept.
        QTest::newRow("compared exactly") << QStringList{"a", "a "} << QStringList{"a ", "a"};
        // "missing" is not installed and no terminal is either, so it fails and stays out of the
        // list.
        QTest::newRow("a failed command is not listed")
            << QStringList{"a", "missing"} << QStringList{"a"};
    }
    void runBoxListIsNewestFirst()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, list);
        installProgram("a");
        installProgram("b");
        auto main = showMainWindow();
        for (const QString& command : commands)
            run(*main, command);
        QCOMPARE(runList(*main), list);
    }

    void enterInTheRunBoxRuns()
    {
        const QString tool = installProgram("tool");
        auto main = showMainWindow();
        main->cboRun->setEditText("tool");
        // The box takes the keys and hands them to its line edit.
        QTest::keyClick(main->cboRun, Qt::Key_Return);
        // Exactly one launch shows the key ran the command once.
        QCOMPARE(m_launches.size(), 1);
        QCOMPARE(m_launches.first().target, tool);
        QCOMPARE(runList(*main), QStringList{"tool"});
    }

    // Rows are commands that are not one program found on PATH, so they go to the shell fallback.
    void anythingElseRunsInTheShellInAMaximizedTerminal_data()
    {
        QTest::addColumn<QString>("command");
        // ls is not found because PATH holds only the test directory.
        QTest::newRow("no such program") << "ls -l";
        // The program exists, but only the shell understands the rest.
        QTest::newRow("pipe") << "tool -l | sort";
        QTest::newRow("redirection") << "tool > out.txt";
        QTest::newRow("variable") << "tool $HOME";
        QTest::newRow("two commands") << "tool; tool";
    }
    void anythingElseRunsInTheShellInAMaximizedTerminal()
    {
        QFETCH(QString, command);
        const QString xterm = installProgram("xterm");
        installProgram("tool");
        auto main = showMainWindow();
        const QString folder = main->Tree1->SelectedPath();
        run(*main, command);
        QCOMPARE(m_launches.size(), 1);
        const LaunchRequest& launch = m_launches.first();
        QCOMPARE(launch.target, xterm);
        QCOMPARE(launch.workingDirectory, folder);
        QCOMPARE(launch.arguments.first(), QString("-maximized"));
        // Only the first argument and the last three are fixed: the shell from SHELL, -c, and the
        // command text unchanged.
        QCOMPARE(launch.arguments.last(3), (QStringList{"/bin/bash", "-c", command}));
        // A command run through the shell is still listed.
        QCOMPARE(runList(*main), QStringList{command});
    }

    void commandThatCannotRun()
    {
        auto main = showMainWindow();
        // Neither the program nor a terminal is installed, so nothing can run.
        run(*main, "nothing-to-run here");
        QCOMPARE(m_messages, QStringList{"Error: Unable to run command"});
        QVERIFY(m_launches.isEmpty());
        // The failed text stays in the edit field but is not added to the list.
        QCOMPARE(main->cboRun->count(), 0);
        QCOMPARE(main->cboRun->currentText(), QString("nothing-to-run here"));
    }

    void shellFallbackNeedsARealFolder()
    {
        installProgram("xterm");
        auto main = showMainWindow();
        // Computer is no file-system folder: the shell has nowhere to run.
        PItemIDList computer = nullptr;
        QVERIFY(SUCCEEDED(SHGetSpecialFolderLocation(17, computer)));
        main->Tree1->CurrentFolder().SetIdList(computer);
        ShellFree(computer);
        // Precondition: the tree selection has no file-system path; xterm is installed, so the
        // failure below comes from the folder alone.
        QVERIFY(main->Tree1->SelectedPath().isEmpty());
        run(*main, "ls");
        QCOMPARE(m_messages, QStringList{"Error: Unable to run command"});
        QVERIFY(m_launches.isEmpty());
    }

    void driveButtons()
    {
        TestDir mounts;
        const QString usb = mounts.createDir("usb");
        const QString disc = mounts.createDir("disc");
        // Stub volume list replacing the real mounts; it captures locals by reference, and cleanup
        // clears it after the test.
        SetVolumeSource([&] {
            return QList<Volume>{{"/", "/dev/sda1", "ext4", {}, DriveType::Fixed},
                                 {usb, "/dev/sdb1", "vfat", "STICK", DriveType::Removable},
                                 {disc, "/dev/sr0", "iso9660", {}, DriveType::CdRom},
                                 {"/mnt/share", "srv:/x", "nfs", {}, DriveType::Remote},
                                 {"/run/shm", "tmpfs", "tmpfs", {}, DriveType::RamDisk}};
        });
        auto main = showMainWindow();
        QStringList captions;
        for (QToolButton* button : main->driveButtons)
            captions << button->text();
        // Captions come from the label when there is one (STICK), "/" for the root, otherwise the
        // last path component (disc, share, shm).
        QCOMPARE(captions, (QStringList{"/", "STICK", "disc", "share", "shm"}));
        // Right of the Drives label, in order.
        const QList<QAction*> items = main->ToolBar2->actions();
        // Index 5 is the first entry after the five checked in runBoxLayout.
        QCOMPARE(main->ToolBar2->widgetForAction(items[5]), main->driveButtons.first());
        QCOMPARE(main->ToolBar2->widgetForAction(items.last()), main->driveButtons.last());
        // One picture per drive type; RAM disks get none.
        QSet<qint64> pictures;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!main->driveButtons[i]->icon().isNull());
            pictures.insert(main->driveButtons[i]->icon().cacheKey());
        }
        // Four distinct cache keys mean four different pictures for the four types.
        QCOMPARE(pictures.size(), 4);
        QVERIFY(main->driveButtons[4]->icon().isNull());

        main->driveButtons[1]->click();
        QCOMPARE(main->Tree1->SelectedPath(), usb);
        // Clicking a drive button also updates the window title with the new path.
        QCOMPARE(main->windowTitle(), "Tarnwick - [" + usb + "]");
        main->driveButtons[0]->click();
        QCOMPARE(main->Tree1->SelectedPath(), QString("/"));
        // The moves are in the history like any other.
        QVERIFY(main->actBack->isEnabled());
        main->actBack->trigger();
        QCOMPARE(main->Tree1->SelectedPath(), usb);
    }

    void userToolsMenu()
    {
        auto main = showMainWindow();
        TPFormSettings* settings = main->settings();
        // Slot 3 gets a name and command; slots 5 and 6 get an empty string and an empty joined
        // pair, both expected to stay hidden.
        settings->SettingByName("UserTool3").setAsString(UserToolText::join("Editor", "/bin/ed"));
        settings->SettingByName("UserTool5").setAsString(QString());
        settings->SettingByName("UserTool6").setAsString(UserToolText::join({}, {}));
        main->BuildUserToolsMenu();
        QStringList visible;
        // All nine slot actions exist whatever the settings, each carrying its slot number as
        // data.
        for (int n = 1; n <= 9; ++n) {
            auto* item = main->findChild<QAction*>(QString("mnuUserTool%1").arg(n));
            QCOMPARE(item->data().toInt(), n);
            if (item->isVisible())
                visible << item->text();
        }
        // Only slot 3 is visible, its caption the slot number as mnemonic followed by the name.
        QCOMPARE(visible, QStringList{"&3 Editor"});

        main->findChild<QAction*>("mnuUserTool3")->trigger();
        // A user tool launches with no arguments and no working directory.
        QCOMPARE(m_launches, (QList<LaunchRequest>{{LaunchRequest::Program, "/bin/ed", {}, {}}}));
        QVERIFY(m_messages.isEmpty());

        settings->SettingByName("UserTool3")
            .setAsString(UserToolText::join("Broken", "/bin/ed --verbose"));
        main->BuildUserToolsMenu();
        auto* broken = main->findChild<QAction*>("mnuUserTool3");
        QCOMPARE(broken->text(), QString("&3 Broken"));
        broken->trigger();
        // The menu still lists the tool by name; only triggering it reports the failure, naming
        // the whole command text.
        QCOMPARE(m_messages, QStringList{"Error: Unable to execute command /bin/ed --verbose"});
    }

    void userToolsAreBuiltAtStart()
    {
        {
            auto first = showMainWindow();
            // The first window is destroyed at the end of this block and the shared store reset,
            // so the second window sees the tool only through what was stored.
            first->settings()
                ->SettingByName("UserTool1")
                .setAsString(UserToolText::join("Shell", "/bin/sh"));
        }
        RegistryStore::resetShared();
        auto main = showMainWindow();
        auto* item = main->findChild<QAction*>("mnuUserTool1");
        QVERIFY(item->isVisible());
        QCOMPARE(item->text(), QString("&1 Shell"));
    }

    void systemTools_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("failure");
        // Each row gives the action's object name, the program it needs on PATH, and the message
        // expected while that program is missing.
        QTest::newRow("calculator") << "Calculator1"
                                    << "xcalc"
                                    << "Error: Unable to run Calculator";
        QTest::newRow("DOS prompt") << "DOSPrompt1"
                                    << "xterm"
                                    << "Error: Unable to run DOS prompt";
        // Like the shell commands of the File menu, it reports nothing.
        QTest::newRow("control panel") << "ControlPanel1"
                                       << "lxqt-config"
                                       << "";
    }
    void systemTools()
    {
        QFETCH(QString, item);
        QFETCH(QString, program);
        QFETCH(QString, failure);
        auto main = showMainWindow();
        QAction* command = main->findChild<QAction*>(item);
        QVERIFY(command->isEnabled());
        command->trigger();
        // First trigger with the program absent: only the expected message, no launch.
        QCOMPARE(m_messages, failure.isEmpty() ? QStringList() : QStringList{failure});
        QVERIFY(m_launches.isEmpty());
        m_messages.clear();
        const QString path = installProgram(program);
        // Once installed, the same action launches exactly that program.
        command->trigger();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_launches.size(), 1);
        QCOMPARE(m_launches.first().target, path);
    }

    void dosPromptOpensTheShellInTheCurrentFolder()
    {
        const QString xterm = installProgram("xterm");
        TestDir work;
        auto main = showMainWindow();
        main->Tree1->SetCurrentPath(work.path());
        main->findChild<QAction*>("DOSPrompt1")->trigger();
        // The prompt runs the SHELL value through xterm -e in the folder set in the tree.
        QCOMPARE(m_launches,
                 (QList<LaunchRequest>{
                     {LaunchRequest::Program, xterm, {"-e", "/bin/bash"}, work.path()}}));
    }

    void clipboardViewerFollowsTheClipboard()
    {
        auto main = showMainWindow();
        QGuiApplication::clipboard()->setText("hello there");
        main->findChild<QAction*>("ClipboardViewer1")->trigger();
        auto* viewer = main->findChild<TClipboardViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->txtText->toPlainText(), QString("hello there"));
        QGuiApplication::clipboard()->setText("changed");
        // Polls because the clipboard change reaches the viewer through the event loop.
        QTRY_COMPARE(viewer->txtText->toPlainText(), QString("changed"));
        // A second click shows the same window.
        main->findChild<QAction*>("ClipboardViewer1")->trigger();
        // Still one viewer: the second trigger reuses the existing window rather than creating
        // another.
        QCOMPARE(main->findChildren<TClipboardViewer*>().size(), 1);
    }
};

// The moc output included below supplies the meta-object code for this class, whose slots are
// declared in a .cpp file.
TARNWICK_TEST_MAIN(TestTools)
#include "tst_tools.moc"
