/*
 * Keeps one hive file in memory and writes it back under a lock. Edits change the in-memory hive
 * and are also queued as changes. save() takes the lock file, re-reads the file from disk, replays
 * the queue onto that copy, then writes, syncs and renames a temporary file over the hive. Loading
 * and saving share readLocked(), which renames a damaged file aside and reports it, either to the
 * problem handler or to the store's pending list. shared() creates one store per root on first
 * use; the machine store is read only, so it loads without a lock and refuses every edit.
 */
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Slot 0 is the current user's store and slot 1 the machine's; both are created by shared() and
// dropped by resetShared().
std::unique_ptr<RegistryStore> sharedStores[2];
// shared() reads this only when it creates the machine store, so a store that already exists keeps
// its old path until resetShared() is called.
QString machinePath = "/etc/xdg/tarnwick/machine.reg";
std::function<void(RegistryStore::SaveStep)> saveHook;
// When this is empty, report() keeps the texts in the store's own m_problems until
// takeLoadProblem() collects them.
std::function<void(const QString&)> problemHandler;

void step(RegistryStore::SaveStep s)
{
    if (saveHook) {
        saveHook(s);
    }
}

// Reads errno, so it has to run before any later system call can overwrite it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An exclusive advisory lock on a file next to the hive, held for the object's lifetime.
// The hive itself is replaced by rename, so it cannot carry the lock.
class HiveLock
{
public:
    // If the lock file cannot be opened, m_fd stays negative and callers see isLocked() false;
    // flock blocks until other holders let go and is retried when a signal interrupts the wait.
    explicit HiveLock(const QString& hivePath)
    {
        const QByteArray path = QFile::encodeName(hivePath + ".lock");
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    // Closing the descriptor also releases the flock lock.
    ~HiveLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Copying is deleted so that one descriptor is never closed twice.
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// write() may accept fewer bytes than asked, so the loop goes on from the offset reached; EINTR
// retries, while zero or another error stops with false.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Renames without ever replacing an existing file.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    // With RENAME_NOREPLACE an existing target gives EEXIST, which setAside() relies on to try the
    // next name.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EINVAL and ENOSYS mean the flag or the call is unsupported; any other errno, EEXIST
    // included, goes back to the caller unchanged.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without the flag: a hard link fails on an existing name.
    return ::link(from.constData(), to.constData()) == 0 && ::unlink(from.constData()) == 0;
}

// Flushes the folder's entries so that the rename which replaced the hive survives a crash; save()
// ignores the result.
bool syncFolder(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

// Loads at once; a missing file leaves an empty hive.
RegistryStore::RegistryStore(const QString& filePath, bool readOnly)
    : m_path(filePath), m_readOnly(readOnly)
{
    load();
}

RegistryStore& RegistryStore::shared(RegistryRoot root)
{
    // Any root other than CurrentUser maps to slot 1.
    std::unique_ptr<RegistryStore>& store = sharedStores[root == RegistryRoot::CurrentUser ? 0 : 1];
    if (!store) {
        store = root == RegistryRoot::CurrentUser
                    ? std::make_unique<RegistryStore>(userHivePath(), false)
                    : std::make_unique<RegistryStore>(machinePath, true);
    }
    return *store;
}

void RegistryStore::resetShared()
{
    sharedStores[0].reset();
    sharedStores[1].reset();
}

QString RegistryStore::userHivePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/tarnwick/user.reg";
}

void RegistryStore::setMachineHivePath(const QString& path)
{
    machinePath = path;
}

QString RegistryStore::machineHivePath()
{
    return machinePath;
}

void RegistryStore::setSaveHook(std::function<void(SaveStep)> hook)
{
    saveHook = std::move(hook);
}

void RegistryStore::setProblemHandler(std::function<void(const QString&)> handler)
{
    problemHandler = std::move(handler);
}

QString RegistryStore::takeLoadProblem()
{
    // Paragraphs are separated by a blank line, and the list is cleared, so a second call returns
    // empty text until a new report arrives.
    const QString text = m_problems.join("\n\n");
    m_problems.clear();
    return text;
}

void RegistryStore::report(const QString& text)
{
    if (problemHandler) {
        problemHandler(text);
    } else {
        m_problems.append(text);
    }
}

void RegistryStore::load()
{
    // A missing file is no problem: the store starts empty, and the first save creates the file.
    if (!QFileInfo::exists(m_path)) {
        return;
    }
    // The read-only hive takes no lock and is never renamed aside; a damaged machine file is
    // reported and the store stays empty.
    if (m_readOnly) {
        QFile file(m_path);
        QString why;
        std::optional<RegistryHive> hive;
        if (file.open(QIODevice::ReadOnly)) {
            hive = RegistryHive::parse(file.readAll(), &why);
        } else {
            why = file.errorString();
        }
        if (hive) {
            m_hive = std::move(*hive);
        } else {
            report(QString("The settings file \"%1\" cannot be read (%2) and is ignored.")
                       .arg(m_path, why));
        }
        return;
    }
    // The read happens under the lock so that a concurrent save cannot replace the file in the
    // middle of it.
    HiveLock lock(m_path);
    bool failed = false;
    m_hive = readLocked(&failed);
}

RegistryHive RegistryStore::readLocked(bool* readFailed)
{
    *readFailed = false;
    QFile file(m_path);
    // A hive that does not exist yet reads as empty and does not count as a failure.
    if (!file.exists()) {
        return {};
    }
    // readFailed makes save() refuse to replace contents it could not see.
    if (!file.open(QIODevice::ReadOnly)) {
        *readFailed = true;
        report(QString("The settings file \"%1\" cannot be read (%2). Settings will not be "
                       "saved over it.")
                   .arg(m_path, file.errorString()));
        return {};
    }
    QString why;
    std::optional<RegistryHive> hive = RegistryHive::parse(file.readAll(), &why);
    if (hive) {
        return std::move(*hive);
    }
    file.close();
    setAside(why);
    *readFailed = QFileInfo::exists(m_path);
    return {};
}

void RegistryStore::setAside(const QString& why)
{
    const QByteArray from = QFile::encodeName(m_path);
    // Tries .bad, then .bad.1, .bad.2 and so on, and only EEXIST moves on; with user.reg.bad and
    // user.reg.bad.1 present, the file becomes user.reg.bad.2, so earlier set-aside files are
    // kept.
    for (int n = 0;; ++n) {
        const QString target = m_path + ".bad" + (n == 0 ? QString() : QString(".%1").arg(n));
        if (renameNoReplace(from, QFile::encodeName(target))) {
            report(QString("The settings file \"%1\" is damaged (%2). It was renamed to \"%3\", "
                           "and the program goes on with empty settings.")
                       .arg(m_path, why, target));
            return;
        }
        if (errno != EEXIST) {
            report(QString("The settings file \"%1\" is damaged (%2) and cannot be renamed "
                           "(%3). Settings will not be saved over it.")
                       .arg(m_path, why, systemError()));
            return;
        }
    }
}

bool RegistryStore::createKey(const QString& path)
{
    // The in-memory hive is changed first, and only a change it accepts is queued, so save()
    // replays exactly the operations that succeeded here.
    if (m_readOnly || !m_hive.createKey(path)) {
        return false;
    }
    m_changes.append({Change::CreateKey, path, {}, {}});
    return true;
}

bool RegistryStore::deleteKey(const QString& path, bool recursive)
{
    if (m_readOnly || !m_hive.deleteKey(path, recursive)) {
        return false;
    }
    m_changes.append({Change::DeleteKey, path, {}, {}, recursive});
    return true;
}

bool RegistryStore::setValue(const QString& path, const QString& name, const RegistryValue& value)
{
    if (m_readOnly || !m_hive.setValue(path, name, value)) {
        return false;
    }
    m_changes.append({Change::SetValue, path, name, value});
    return true;
}

bool RegistryStore::deleteValue(const QString& path, const QString& name)
{
    if (m_readOnly || !m_hive.deleteValue(path, name)) {
        return false;
    }
    m_changes.append({Change::DeleteValue, path, name, {}});
    return true;
}

// Results are ignored: a change that no longer fits the file on disk, such as deleting a value
// another instance already removed, just has no effect.
void RegistryStore::apply(RegistryHive& hive, const Change& change)
{
    // Another instance may have removed a key this one writes into: the write recreates it.
    switch (change.kind) {
    case Change::CreateKey:
        hive.createKey(change.path);
        break;
    case Change::DeleteKey:
        hive.deleteKey(change.path, change.recursive);
        break;
    case Change::SetValue:
        hive.createKey(change.path);
        hive.setValue(change.path, change.name, change.value);
        break;
    case Change::DeleteValue:
        hive.deleteValue(change.path, change.name);
        break;
    }
}

// The steps run in the order of SaveStep. m_hive and the queue are replaced only after the rename,
// so any earlier failure leaves the changes pending for a later save; on success m_hive also shows
// what other instances saved.
bool RegistryStore::save(QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) {
            *error = QString("Cannot save \"%1\": %2").arg(m_path, why);
        }
        return false;
    };
    if (m_changes.isEmpty()) {
        return true;
    }
    if (m_readOnly) {
        return fail("the file is read only");
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        return fail("cannot create the folder");
    }
    HiveLock lock(m_path);
    if (!lock.isLocked()) {
        return fail(systemError());
    }
    step(SaveStep::Locked);
    bool readFailed = false;
    // Re-reading under the lock picks up what other instances saved since this store loaded; a
    // file damaged in the meantime is set aside here as well.
    RegistryHive hive = readLocked(&readFailed);
    if (readFailed) {
        return fail("the file on disk cannot be read");
    }
    step(SaveStep::ReadBack);
    for (const Change& change : std::as_const(m_changes)) {
        apply(hive, change);
    }
    // The temporary file sits next to the hive so that the rename stays on one file system, and
    // the held lock keeps two instances from writing it at once.
    const QByteArray temp = QFile::encodeName(m_path + ".tmp");
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail(systemError());
    }
    const bool written = writeAll(fd, hive.toText());
    // errno is saved at once because the hook and fsync can change it; it is restored below so
    // that systemError() reports the step that failed.
    const int writeErrno = errno;
    step(SaveStep::TempWritten);
    const bool synced = written && ::fsync(fd) == 0;
    const int syncErrno = errno;
    ::close(fd);
    if (!synced) {
        ::unlink(temp.constData());
        errno = written ? syncErrno : writeErrno;
        return fail(systemError());
    }
    step(SaveStep::TempSynced);
    // rename replaces the hive in one step, so readers see either the old file or the complete new
    // one.
    if (::rename(temp.constData(), QFile::encodeName(m_path).constData()) != 0) {
        const QString why = systemError();
        ::unlink(temp.constData());
        return fail(why);
    }
    step(SaveStep::Renamed);
    syncFolder(folder);
    step(SaveStep::DirSynced);
    m_hive = std::move(hive);
    m_changes.clear();
    return true;
}
