/*
 * Tests the program-starting layer by replacing the real launcher with a hook that records each
 * LaunchRequest and returns a chosen success flag, so most tests compare recorded requests instead
 * of running processes. Each test gets a fresh private folder that alone makes up PATH, so a
 * program is found only after installProgram writes a script there. init clears TERMINAL and fixes
 * SHELL, which makes terminal choice and command wrapping predictable; cleanup drops the hook and
 * restores PATH. Only startsForReal clears the hook and starts a real process.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ProgramStarter.h"
#include "platform/StartProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// Lets failed comparisons show what was started.
char* toString(const LaunchRequest& launch)
{
    // The text is the kind as a number, the target, the arguments joined by '|' and the working
    // directory, all joined by " ; ".
    return QTest::toString(QStringList{QString::number(launch.kind), launch.target,
                                       launch.arguments.join(QLatin1Char('|')),
                                       launch.workingDirectory}
                               .join(QLatin1String(" ; ")));
}

class TestProgramStarter : public QObject
{
    Q_OBJECT
    QList<LaunchRequest> m_launches;
    // This is the value the hook returns, so a test can make a launch fail after the program was
    // already found.
    bool m_launchSucceeds = true;
    // Replaced in init, so each test starts with an empty PATH folder and the previous folder is
    // destroyed.
    std::unique_ptr<TestDir> m_bin;
    // PATH as the test process started, saved once in initTestCase so cleanup can restore it after
    // every test.
    QByteArray m_path;

    // An executable script in the private PATH folder.
    QString installProgram(const QString& name)
    {
        const QString path = m_bin->createFile(name, "#!/bin/sh\nexit 0\n");
        // Adds owner execute to the bits createFile gave. The returned absolute path is what
        // recorded launch targets are compared with.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() { m_path = qgetenv("PATH"); }

    void init()
    {
        m_launches.clear();
        m_launchSucceeds = true;
        // The lambda captures this, and cleanup clears the hook again so later code never reaches
        // this object's list.
        SetLaunchHook([this](const LaunchRequest& launch) {
            m_launches.append(launch);
            return m_launchSucceeds;
        });
        m_bin = std::make_unique<TestDir>();
        // Only the programs a test installs can be found.
        qputenv("PATH", QFile::encodeName(m_bin->path()));
        // With TERMINAL unset, only the built-in preference list picks the terminal.
        qunsetenv("TERMINAL");
        // Wrapped terminal commands end with this shell, which terminalArguments expects as
        // "/bin/bash".
        qputenv("SHELL", "/bin/bash");
    }

    void cleanup()
    {
        // An empty hook restores real launching, as startsForReal relies on.
        SetLaunchHook({});
        qputenv("PATH", m_path);
    }

    void shellExecuteOpen()
    {
        const QString tool = installProgram(QStringLiteral("tool"));
        TestDir work;
        const QString document = work.createFile(QStringLiteral("notes.txt"), "text");
        const QString script = work.createFile(QStringLiteral("run.sh"), "#!/bin/sh\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);

        // A name on PATH gets its parameters split like a shell, in the working folder.
        QVERIFY(
            ShellExecuteOpen(QStringLiteral("tool"), QStringLiteral("-x \"a b\" c"), work.path()));
        // A document opens with its type's application, whatever the parameters.
        QVERIFY(
            ShellExecuteOpen(QStringLiteral("notes.txt"), QStringLiteral("ignored"), work.path()));
        QVERIFY(ShellExecuteOpen(document));
        // An executable in the working folder runs by its relative name.
        QVERIFY(ShellExecuteOpen(QStringLiteral("./run.sh"), {}, work.path()));
        // "tool" resolves to its full path in m_bin and the quoted "a b" stays one argument. Both
        // document forms give the same absolute path with no arguments and no working directory,
        // and "./run.sh" resolves against the working folder.
        QCOMPARE(m_launches, (QList<LaunchRequest>{
                                 {LaunchRequest::Program, tool, {"-x", "a b", "c"}, work.path()},
                                 {LaunchRequest::Document, document, {}, {}},
                                 {LaunchRequest::Document, document, {}, {}},
                                 {LaunchRequest::Program, script, {}, work.path()},
                             }));
    }

    void shellExecuteOpenFails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown name") << "no-such-program";
        QTest::newRow("missing path") << "/no/such/file";
        // A user tool's command is one file name; appended arguments make it no file.
        QTest::newRow("program with arguments as the file") << "tool --help";
    }
    void shellExecuteOpenFails()
    {
        QFETCH(QString, file);
        // The tool is installed so that the last row fails on the form of its name and not because
        // PATH is empty.
        installProgram(QStringLiteral("tool"));
        QVERIFY(!ShellExecuteOpen(file));
        // A failed lookup never reaches the hook.
        QVERIFY(m_launches.isEmpty());
    }

    void launchFailureIsReported()
    {
        installProgram(QStringLiteral("tool"));
        m_launchSucceeds = false;
        QVERIFY(!ShellExecuteOpen(QStringLiteral("tool")));
        QVERIFY(!WinExec(QStringLiteral("tool")));
        // Both calls return false although the program was found; a count of 2 shows that each of
        // them got as far as the hook.
        QCOMPARE(m_launches.size(), 2);
    }

    void winExec_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("program alone") << "tool" << true << QStringList();
        // Quotes group words and are removed, giving three arguments.
        QTest::newRow("quoted arguments") << R"(tool "first one" "second one" third)" << true
                                          << QStringList{"first one", "second one", "third"};
        QTest::newRow("blank line") << "   " << false << QStringList();
        // The first word names the program; arguments after an unknown name don't rescue it.
        QTest::newRow("unknown program") << "missing-tool arg" << false << QStringList();
    }
    void winExec()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, started);
        QFETCH(QStringList, arguments);
        const QString tool = installProgram(QStringLiteral("tool"));
        QCOMPARE(WinExec(commandLine), started);
        if (started)
            QCOMPARE(m_launches,
                     (QList<LaunchRequest>{{LaunchRequest::Program, tool, arguments, {}}}));
        else
            QVERIFY(m_launches.isEmpty());
    }

    void userShell()
    {
        QCOMPARE(UserShell(), QString("/bin/bash"));
        qunsetenv("SHELL");
        // With SHELL unset, UserShell falls back to /bin/sh.
        QCOMPARE(UserShell(), QString("/bin/sh"));
    }

    void terminalChoice()
    {
        // With an empty PATH there is no terminal, and both terminal calls fail before anything is
        // launched.
        QVERIFY(TerminalProgram().isEmpty());
        QVERIFY(!RunInTerminal(QStringLiteral("ls"), QStringLiteral("/"), true));
        QVERIFY(!OpenTerminal(QStringLiteral("/")));
        QVERIFY(m_launches.isEmpty());
        // The list is tried in order, whatever order the programs were installed in.
        const QString xterm = installProgram(QStringLiteral("xterm"));
        QCOMPARE(TerminalProgram(), xterm);
        const QString konsole = installProgram(QStringLiteral("konsole"));
        // The later-installed program wins each time, which ranks x-terminal-emulator above
        // konsole and konsole above xterm.
        QCOMPARE(TerminalProgram(), konsole);
        const QString fallback = installProgram(QStringLiteral("x-terminal-emulator"));
        QCOMPARE(TerminalProgram(), fallback);
        // The user's choice comes first, by name or path; one that is missing is passed over.
        qputenv("TERMINAL", "xterm");
        QCOMPARE(TerminalProgram(), xterm);
        qputenv("TERMINAL", QFile::encodeName(konsole));
        QCOMPARE(TerminalProgram(), konsole);
        qputenv("TERMINAL", "missing-terminal");
        // The name in TERMINAL can't be found, so the choice falls back to the highest-ranked
        // installed terminal.
        QCOMPARE(TerminalProgram(), fallback);
    }

    void terminalArguments_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QStringList>("maximize");
        QTest::addColumn<QStringList>("execute");
        // Each row gives the flags a terminal needs to maximize and the flag that introduces the
        // command; the konsole row has no maximize flags.
        QTest::newRow("xterm") << "xterm" << QStringList{"-maximized"} << QStringList{"-e"};
        QTest::newRow("gnome-terminal")
            << "gnome-terminal" << QStringList{"--maximize"} << QStringList{"--"};
        QTest::newRow("xfce4-terminal")
            << "xfce4-terminal" << QStringList{"--maximize"} << QStringList{"-x"};
        QTest::newRow("konsole") << "konsole" << QStringList() << QStringList{"-e"};
    }
    void terminalArguments()
    {
        QFETCH(QString, terminal);
        QFETCH(QStringList, maximize);
        QFETCH(QStringList, execute);
        const QString program = installProgram(terminal);
        QVERIFY(RunInTerminal(QStringLiteral("ls -l"), QStringLiteral("/tmp"), true));
        QVERIFY(RunInTerminal(QStringLiteral("ls -l"), QStringLiteral("/tmp"), false));
        QVERIFY(OpenTerminal(QStringLiteral("/usr")));
        QCOMPARE(m_launches.size(), 3);
        // The first launch holds the maximize flags, then the execute flag, and ends with the
        // user's shell, "-c" and the command text.
        const LaunchRequest maximized = m_launches[0];
        QCOMPARE(maximized.target, program);
        QCOMPARE(maximized.workingDirectory, QString("/tmp"));
        QCOMPARE(maximized.arguments.mid(0, maximize.size()), maximize);
        QCOMPARE(maximized.arguments.mid(maximize.size(), execute.size()), execute);
        QCOMPARE(maximized.arguments.last(3), (QStringList{"/bin/bash", "-c", "ls -l"}));
        // A non-maximized run gives the same list without the maximize prefix.
        QCOMPARE(m_launches[1].arguments, maximized.arguments.mid(maximize.size()));
        // OpenTerminal passes only the execute flag and the bare shell, in the given folder.
        QCOMPARE(m_launches[2], (LaunchRequest{LaunchRequest::Program, program,
                                               execute + QStringList{"/bin/bash"}, "/usr"}));
    }

    void terminalLinkUsesTheRealProgramsFlags()
    {
        const QString gnome = installProgram(QStringLiteral("gnome-terminal"));
        TestDir links;
        // The link has a generic terminal name but points at the gnome-terminal script.
        const QString link = links.createSymlink(gnome, QStringLiteral("x-terminal-emulator"));
        qputenv("TERMINAL", QFile::encodeName(link));
        QVERIFY(OpenTerminal(QStringLiteral("/")));
        // The flags are those of the gnome-terminal row, so the link's target and not the link's
        // name picks them.
        QCOMPARE(m_launches.first().arguments, (QStringList{"--", "/bin/bash"}));
    }

    void terminalCommandRunsInTheUserShellAndWaits()
    {
        // Runs what the terminal would run, with no terminal: the user's shell gets the whole
        // text, then the window waits for Enter (here standard input is closed).
        installProgram(QStringLiteral("xterm"));
        TestDir work;
        QVERIFY(RunInTerminal(QStringLiteral("echo \"$0\" > out.txt; exit 3"), work.path(), false));
        const QStringList arguments = m_launches.first().arguments;
        // "/bin/sh" starts the wrapper; everything before it is terminal flags.
        const qsizetype shell = arguments.indexOf(QStringLiteral("/bin/sh"));
        QVERIFY(shell >= 0);
        QProcess process;
        process.setWorkingDirectory(work.path());
        // The null device gives end of input at once, so the wait for Enter returns instead of
        // blocking until the 5000 ms timeout.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(arguments[shell], arguments.mid(shell + 1));
        QVERIFY(process.waitForFinished(5000));
        QFile out(work.path(QStringLiteral("out.txt")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        // "$0" in the command text is the user's shell from SHELL, which shows that the text ran
        // as that shell's "-c" script.
        QCOMPARE(out.readAll().trimmed(), QByteArray("/bin/bash"));
        // The prompt still appears even though the command exits with status 3.
        QVERIFY(process.readAllStandardOutput().contains("Press Enter to close this window."));
    }

    void consolePrograms_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("withTerminal");
        QTest::addColumn<bool>("inTerminal");
        // The console and graphical contents share the same header bytes and differ only in the
        // library names after them. The rows expect a name such as libX11 or libQt6Gui to mark a
        // program as graphical.
        const QByteArray console("\x7f"
                                 "ELF\2\1\1 libc.so.6 libm.so.6");
        const QByteArray graphical("\x7f"
                                   "ELF\2\1\1 libc.so.6 libX11.so.6");
        QTest::newRow("console program") << console << true << true;
        QTest::newRow("without a terminal it starts alone") << console << false << false;
        QTest::newRow("graphical program") << graphical << true << false;
        QTest::newRow("Qt program") << QByteArray("\x7f"
                                                  "ELF libQt6Gui.so.6")
                                    << true << false;
        QTest::newRow("script") << QByteArray("#!/bin/sh\nls\n") << true << false;
        // A single byte is too short for the header, so the file starts directly like a script.
        QTest::newRow("tiny file") << QByteArray("\x7f") << true << false;
    }
    void consolePrograms()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, withTerminal);
        QFETCH(bool, inTerminal);
        const QString program = m_bin->createFile(QStringLiteral("prog"), content);
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        // In the row without a terminal, even a console program is launched directly.
        const QString xterm = withTerminal ? installProgram(QStringLiteral("xterm")) : QString();
        QVERIFY(ShellExecuteOpen(QStringLiteral("prog"), QStringLiteral("-a b"),
                                 QStringLiteral("/tmp")));
        QCOMPARE(m_launches.size(), 1);
        const LaunchRequest& launch = m_launches.first();
        QCOMPARE(launch.workingDirectory, QString("/tmp"));
        if (!inTerminal) {
            QCOMPARE(launch, (LaunchRequest{LaunchRequest::Program, program, {"-a", "b"}, "/tmp"}));
            return;
        }
        QCOMPARE(launch.target, xterm);
        // In the wrapper, /bin/sh runs a script via "-c". "sh" fills $0, and the program's full
        // path and its split parameters follow.
        QCOMPARE(launch.arguments.mid(0, 3), (QStringList{"-e", "/bin/sh", "-c"}));
        QCOMPARE(launch.arguments.last(4), (QStringList{"sh", program, "-a", "b"}));
    }

    void calculatorAndSettingsPrograms()
    {
        QVERIFY(CalculatorProgram().isEmpty());
        QVERIFY(!StartControlPanel());
        const QString xcalc = installProgram(QStringLiteral("xcalc"));
        QCOMPARE(CalculatorProgram(), xcalc);
        const QString gnome = installProgram(QStringLiteral("gnome-calculator"));
        // Once both are installed, gnome-calculator ranks above xcalc.
        QCOMPARE(CalculatorProgram(), gnome);
        const QString settings = installProgram(QStringLiteral("xfce4-settings-manager"));
        QVERIFY(StartControlPanel());
        // The settings program starts with no arguments and no working directory.
        QCOMPARE(m_launches, (QList<LaunchRequest>{{LaunchRequest::Program, settings, {}, {}}}));
    }

    void startsForReal()
    {
        // Real launching, so a real process runs the script.
        SetLaunchHook({});
        TestDir work;
        const QString marker = work.path(QStringLiteral("started"));
        const QString program =
            m_bin->createFile(QStringLiteral("touch-marker"), "#!/bin/sh\n: > \"$1\"\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        QVERIFY(ShellExecuteOpen(QStringLiteral("touch-marker"), marker, work.path()));
        // QTRY_VERIFY polls because the process may still be running after ShellExecuteOpen
        // returns.
        QTRY_VERIFY(QFileInfo::exists(marker));
    }
};

TARNWICK_TEST_MAIN_CORE(TestProgramStarter)
#include "tst_programstarter.moc"
