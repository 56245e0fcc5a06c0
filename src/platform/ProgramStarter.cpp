#include "ProgramStarter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

// GIO uses "signals" as a name, which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

namespace {
ProgramLauncher& launcherOverride()
{
    static ProgramLauncher launcher;
    return launcher;
}

bool openDocument(const QString& path)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GError* error = nullptr;
    const bool started = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return started;
}

bool launch(const ProgramLaunch& what)
{
    if (const ProgramLauncher& launcher = launcherOverride())
        return launcher(what);
    if (!what.document.isEmpty())
        return openDocument(what.document);
    return QProcess::startDetached(what.program, what.arguments, what.workingDirectory);
}

bool isExecutableFile(const QFileInfo& info)
{
    return info.isFile() && info.isExecutable();
}

// An executable named by path (relative ones against the working folder) or found on PATH.
QString findProgram(const QString& name, const QString& workingDirectory)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(QDir(workingDirectory).absoluteFilePath(name));
        return isExecutableFile(info) ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

QString firstInstalled(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (QString path = QStandardPaths::findExecutable(QLatin1String(name)); !path.isEmpty())
            return path;
    return {};
}

// How a terminal is told to run a command and to open maximized. x-terminal-emulator and
// $TERMINAL are looked at through their links, so the flags of the real program are used.
struct TerminalFlags
{
    QStringList execute;
    QStringList maximize;
};

TerminalFlags terminalFlags(const QString& terminal)
{
    const QString name = QFileInfo(QFileInfo(terminal).canonicalFilePath()).fileName();
    if (name.startsWith(QLatin1String("gnome-terminal")))
        return {{QStringLiteral("--")}, {QStringLiteral("--maximize")}};
    if (name.startsWith(QLatin1String("xfce4-terminal")))
        return {{QStringLiteral("-x")}, {QStringLiteral("--maximize")}};
    if (name.contains(QLatin1String("xterm")))
        return {{QStringLiteral("-e")}, {QStringLiteral("-maximized")}};
    return {{QStringLiteral("-e")}, {}};
}

bool startInTerminal(const QStringList& command, const QString& workingDirectory, bool maximized)
{
    const QString terminal = TerminalProgram();
    if (terminal.isEmpty())
        return false;
    const TerminalFlags flags = terminalFlags(terminal);
    QStringList arguments;
    if (maximized)
        arguments << flags.maximize;
    arguments << flags.execute << command;
    return launch({terminal, arguments, workingDirectory, {}});
}
} // namespace

void SetProgramLauncher(ProgramLauncher launcher)
{
    launcherOverride() = std::move(launcher);
}

bool ShellExecuteOpen(const QString& file, const QString& parameters,
                      const QString& workingDirectory)
{
    if (file.isEmpty())
        return false;
    const QFileInfo local(QDir(workingDirectory).absoluteFilePath(file));
    if (local.exists() && !isExecutableFile(local))
        return launch({{}, {}, {}, local.absoluteFilePath()});
    const QString program = isExecutableFile(local) ? local.absoluteFilePath()
                            : file.contains(QLatin1Char('/'))
                                ? QString()
                                : QStandardPaths::findExecutable(file);
    if (program.isEmpty())
        return false;
    return launch({program, QProcess::splitCommand(parameters), workingDirectory, {}});
}

bool WinExec(const QString& commandLine, const QString& workingDirectory)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    const QString program = findProgram(arguments.takeFirst(), workingDirectory);
    if (program.isEmpty())
        return false;
    return launch({program, arguments, workingDirectory, {}});
}

QString UserShell()
{
    const QString shell = qEnvironmentVariable("SHELL");
    return shell.isEmpty() ? QStringLiteral("/bin/sh") : shell;
}

QString TerminalProgram()
{
    const QStringList chosen = QProcess::splitCommand(qEnvironmentVariable("TERMINAL"));
    if (!chosen.isEmpty())
        if (QString path = findProgram(chosen.first(), {}); !path.isEmpty())
            return path;
    return firstInstalled(
        {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"});
}

bool RunInTerminal(const QString& command, const QString& workingDirectory, bool maximized)
{
    // A plain sh waits after the user's shell ran the command, whatever that shell's syntax.
    static const QString holdOpen = QStringLiteral(
        "\"$0\" -c \"$1\"; printf '\\n%s' 'Press Enter to close this window.'; read _");
    return startInTerminal(
        {QStringLiteral("/bin/sh"), QStringLiteral("-c"), holdOpen, UserShell(), command},
        workingDirectory, maximized);
}

bool OpenTerminal(const QString& workingDirectory)
{
    return startInTerminal({UserShell()}, workingDirectory, false);
}

QString CalculatorProgram()
{
    return firstInstalled({"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"});
}

bool StartControlPanel()
{
    const QString program = firstInstalled(
        {"gnome-control-center", "systemsettings", "xfce4-settings-manager", "lxqt-config"});
    return !program.isEmpty() && launch({program, {}, {}, {}});
}
