#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting programs and opening documents: the one place where the program hands work to
// other applications (ProgramStarter.h builds the shell's ways of starting on it). Every start goes
// through Launch, so tests can record the requests instead of starting anything.
struct LaunchRequest
{
    enum Kind {
        Document,     // target opened by its type's default application
        Program,      // target run detached with arguments in workingDirectory
        DesktopEntry, // target is a .desktop file, started with arguments as files
        Application,  // target is an application id, started with arguments as files
    };
    Kind kind = Document;
    QString target;
    QStringList arguments;
    QString workingDirectory;

    bool operator==(const LaunchRequest&) const = default;
};

// Starts what the request asks; false when it could not be started.
bool Launch(const LaunchRequest& request);

// While set, Launch hands its requests to the hook and returns its answer.
void SetLaunchHook(std::function<bool(const LaunchRequest&)> hook);

// Runs a command line chosen by the user for files: "%f" stands for the files (each its
// own argument); without it the files are appended.
bool RunCommandWithFiles(const QString& commandLine, const QStringList& files);

// True for files that run by themselves (executable, and a program rather than a text).
bool IsExecutableProgram(const QString& path);
// True for executable text files (scripts), which may be run or opened.
bool IsExecutableScript(const QString& path);

// Opens a file the way its kind asks: programs run in their folder, executable scripts ask
// whether to run or open them, documents go to their default application. False, after a
// message, when nothing could be started (or the question was cancelled, silently).
bool OpenFileByKind(const QString& path);
