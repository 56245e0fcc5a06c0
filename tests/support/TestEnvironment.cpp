/*
 * Sends HOME and the XDG base folders into a private per-run root before any Qt application object
 * reads them. isolate() fills the file-scope root and home() reads it back, so home() has a
 * meaning only after isolate() has run.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
// Shared by isolate() and home(); it stays empty until isolate() runs.
std::string root;

// Creates the folder, restricts it to the given permissions and exports it, replacing any value
// the variable already has.
void exportFolder(const char* variable, const std::string& path, QFile::Permissions permissions)
{
    QDir().mkpath(QString::fromStdString(path));
    QFile::setPermissions(QString::fromStdString(path), permissions);
    setenv(variable, path.c_str(), 1);
}
} // namespace

void TestEnvironment::isolate()
{
    // A root handed in from outside is wiped first, so files left by an earlier run cannot leak
    // into this one.
    if (const char* given = std::getenv("TARNWICK_TEST_ROOT"); given && *given) {
        root = given;
        QDir(QString::fromStdString(root)).removeRecursively();
        QDir().mkpath(QString::fromStdString(root));
    } else {
        // mkdtemp rewrites the array in place, so the template must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/tarnwick-test-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root = pattern;
    }
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    exportFolder("HOME", root + "/home", owner);
    exportFolder("XDG_CONFIG_HOME", root + "/home/.config", owner);
    exportFolder("XDG_DATA_HOME", root + "/home/.local/share", owner);
    exportFolder("XDG_CACHE_HOME", root + "/home/.cache", owner);
    exportFolder("XDG_STATE_HOME", root + "/home/.local/state", owner);
    exportFolder("XDG_RUNTIME_DIR", root + "/runtime", owner);
    // The last argument, 0, keeps a platform the caller already chose.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

QString TestEnvironment::home()
{
    return QString::fromStdString(root) + "/home";
}
