/*
 * Hands work to other applications through one routine, Launch, which passes each request to a
 * test hook when one is set and otherwise picks the starting method by the request's kind.
 * Documents go to the default application for their file URI through GIO, programs start detached
 * through QProcess, and desktop entries or application ids are loaded as GDesktopAppInfo and
 * started with the given files. RunCommandWithFiles turns a user's command line into a Program
 * request. OpenFileByKind sorts a path into program, executable script or document, asks the user
 * about scripts, and shows a message when the chosen start fails.
 */
#include "GioHandles.h"

#include "StartProgram.h"

#include "MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// A function-local static, so the hook exists before its first use; an empty std::function means
// no hook is set.
std::function<bool(const LaunchRequest&)>& launchHook()
{
    static std::function<bool(const LaunchRequest&)> hook;
    return hook;
}

// The files as GFile objects for an application's launch; the list owns its references.
struct FileList
{
    // Each path goes through the local file name encoding. The list holds one reference per GFile,
    // and the destructor drops them all with the list.
    explicit FileList(const QStringList& paths)
    {
        for (const QString& path : paths)
            list = g_list_append(list, g_file_new_for_path(QFile::encodeName(path).constData()));
    }
    ~FileList() { g_list_free_full(list, g_object_unref); }
    // Copying is deleted so the GFile references are released exactly once.
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;
    GList* list = nullptr;
};

// A null app, as when a desktop file cannot be loaded or an id is unknown, gives false without
// starting anything. The GError is taken into GErrorPtr only so it is freed; callers see nothing
// but the bool.
bool launchApp(GAppInfo* app, const QStringList& files)
{
    if (!app)
        return false;
    FileList list(files);
    GError* error = nullptr;
    const bool started = g_app_info_launch(app, list.list, nullptr, &error);
    GErrorPtr owned(error);
    return started;
}

bool launchDocument(const QString& path)
{
    // The path becomes a file URI, so GIO chooses the application by the file's content type.
    GObjectPtr<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    GCharPtr uri(g_file_get_uri(file.get()));
    GError* error = nullptr;
    const bool started = g_app_info_launch_default_for_uri(uri.get(), nullptr, &error);
    GErrorPtr owned(error);
    return started;
}

QByteArray leadingBytes(const QString& path)
{
    QFile file(path);
    // At most 256 bytes. An unreadable file gives an empty array, and the magic checks below then
    // fail.
    return file.open(QIODevice::ReadOnly) ? file.read(256) : QByteArray();
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

void SetLaunchHook(std::function<bool(const LaunchRequest&)> hook)
{
    launchHook() = std::move(hook);
}

bool Launch(const LaunchRequest& request)
{
    // The hook is checked first, so while it is set nothing real is started, whatever the kind.
    if (launchHook())
        return launchHook()(request);
    switch (request.kind) {
    case LaunchRequest::Document:
        return launchDocument(request.target);
    case LaunchRequest::Program:
        // The child is not tied to this process. An empty working directory leaves the choice to
        // QProcess.
        return QProcess::startDetached(request.target, request.arguments, request.workingDirectory);
    case LaunchRequest::DesktopEntry: {
        GObjectPtr<GDesktopAppInfo> app(
            g_desktop_app_info_new_from_filename(QFile::encodeName(request.target).constData()));
        return launchApp(G_APP_INFO(app.get()), request.arguments);
    }
    case LaunchRequest::Application: {
        GObjectPtr<GDesktopAppInfo> app(
            g_desktop_app_info_new(request.target.toUtf8().constData()));
        return launchApp(G_APP_INFO(app.get()), request.arguments);
    }
    }
    // Reached only for a kind value outside the enum.
    return false;
}

bool IsExecutableProgram(const QString& path)
{
    // The ELF header's magic bytes. An executable text file, even one starting with "#!", is
    // therefore not a program.
    return isExecutableFile(path) && leadingBytes(path).startsWith("\x7f"
                                                                   "ELF");
}

bool IsExecutableScript(const QString& path)
{
    if (!isExecutableFile(path))
        return false;
    const QByteArray head = leadingBytes(path);
    // A "#!" line makes it a script whatever the rest of the text is.
    if (head.startsWith("#!"))
        return true;
    // Without "#!", the type is guessed from the leading bytes alone, with no file name. Any type
    // that counts as text/plain counts as a script.
    gboolean uncertain = false;
    GCharPtr type(g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(head.constData()),
                                       gsize(head.size()), &uncertain));
    return g_content_type_is_a(type.get(), "text/plain");
}

// Example: "viewer --new %f" with files a and b gives program "viewer" and arguments ["--new",
// "a", "b"]. "%f" counts only as a whole word, and each occurrence inserts all the files again.
// For "diff -u" the result is ["-u", "a", "b"]. An empty command line gives false.
bool RunCommandWithFiles(const QString& commandLine, const QStringList& files)
{
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    QStringList arguments;
    bool placed = false;
    for (const QString& word : words) {
        if (word == QLatin1String("%f")) {
            arguments += files;
            placed = true;
        } else {
            arguments.append(word);
        }
    }
    if (!placed)
        arguments += files;
    return Launch({LaunchRequest::Program, program, arguments, {}});
}

bool OpenFileByKind(const QString& path)
{
    // Programs and scripts that are run start in the folder that holds them.
    const QString folder = QFileInfo(path).absolutePath();
    bool started = false;
    if (IsExecutableProgram(path)) {
        started = Launch({LaunchRequest::Program, path, {}, folder});
    } else if (IsExecutableScript(path)) {
        const int answer =
            MsgBox(QStringLiteral("\"%1\" is an executable text file.\nDo you want to run it? "
                                  "Choose No to open it instead.")
                       .arg(QFileInfo(path).fileName()),
                   QStringLiteral("Confirm"), MsgBoxFlags::YesNoCancel | MsgBoxFlags::IconQuestion);
        // Cancel returns before the failure message, so declining is silent.
        if (answer == MsgBoxResult::Cancel)
            return false;
        started = answer == MsgBoxResult::Yes ? Launch({LaunchRequest::Program, path, {}, folder})
                                              : Launch({LaunchRequest::Document, path, {}, {}});
    } else {
        started = Launch({LaunchRequest::Document, path, {}, {}});
    }
    // Any failed start gets this message, whichever of the three ways was tried.
    if (!started)
        MsgBox(QStringLiteral("\"%1\" could not be opened: no program is set up to open it.")
                   .arg(QFileInfo(path).fileName()),
               QStringLiteral("Error"), MsgBoxFlags::IconWarning);
    return started;
}
