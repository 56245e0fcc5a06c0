/*
 * Shows the properties of one or more items given as raw byte paths, and applies edits to a single
 * one. For a single item, the constructor reads lstat data for the type, link target, times, owner
 * and a permission grid, and makes the name editable when its folder is writable; for several
 * items only the count and location are shown. The total size is counted on a worker thread that
 * posts running totals back through queued calls guarded by a QPointer, and the destructor stops
 * and joins that thread. apply writes changed permission bits, then renames.
 */
#include "PropertiesDialog.h"

#include "FileTypes.h"
#include "MsgBox.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Indexed as row * 3 + column of the permission grid, with rows owner, group and others and
// columns read, write and execute; for example, index 4 is S_IWGRP.
constexpr unsigned modeBits[9] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP,
                                  S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};

QByteArray fileNameOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Example: "/a/b" gives "b"; a path without a slash is returned whole.
    return slash < 0 ? path : path.mid(slash + 1);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Example: "/a/b" gives "/a"; "/a", whose slash is at index 0, and a path with no slash both
    // give "/".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QString bytesText(qint64 bytes)
{
    return QStringLiteral("%1 (%2 bytes)")
        .arg(QLocale().formattedDataSize(bytes), QLocale().toString(bytes));
}

QString timeText(const struct timespec& time)
{
    // Seconds and nanoseconds become milliseconds; for example, tv_sec 2 and tv_nsec 500000000
    // give 2500.
    return QLocale().toString(
        QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000),
        QLocale::LongFormat);
}

// Adds up a tree without following symbolic links; `progress` gets the running totals
// now and then, and `stop` ends the walk early.
struct TreeTotals
{
    qint64 bytes = 0;
    qint64 files = 0;
    qint64 folders = 0;
};

void countTree(int parentFd, const char* name, TreeTotals& totals, const std::atomic<bool>& stop,
               const std::function<void(const TreeTotals&)>& progress)
{
    // stop is read at the start of every visit, so a cancelled walk returns after at most the
    // current entry.
    if (stop)
        return;
    struct stat info;
    // AT_SYMLINK_NOFOLLOW makes a link count as a file of its own size; an item that cannot be
    // read is skipped without a trace.
    if (fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        totals.bytes += info.st_size;
        // Progress is posted every 500 files, at 500, 1000, 1500 and so on, not on every file.
        if (++totals.files % 500 == 0)
            progress(totals);
        return;
    }
    // A folder is counted before it is opened, so a folder that cannot be opened still counts but
    // adds none of its contents.
    ++totals.folders;
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // On success the DIR takes over fd, and closedir below closes it; on failure fd has to be
    // closed here.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        // Entries are opened relative to the directory's descriptor, so no full path string is
        // built, even for deep trees.
        countTree(dirfd(dir), entry->d_name, totals, stop, progress);
    }
    closedir(dir);
}
} // namespace

PropertiesDialog::PropertiesDialog(const QList<QByteArray>& paths, QWidget* parent)
    : QDialog(parent), m_paths(paths)
{
    setObjectName(QStringLiteral("PropertiesDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    form->addRow(QStringLiteral("Name:"), txtName);
    auto addText = [&](const QString& caption, const QString& text, const char* name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
        return label;
    };
    // Zeroed so that, when lstat fails, the mode tests below see no folder and no link, and the
    // size is 0.
    struct stat info = {};
    const bool single = paths.size() == 1;
    const bool known = single && lstat(paths.first().constData(), &info) == 0;
    if (single) {
        m_shownName = QFile::decodeName(fileNameOf(paths.first()));
        setWindowTitle(QStringLiteral("%1 Properties").arg(m_shownName));
        txtName->setText(m_shownName);
        // Renaming needs write access to the containing folder, so the name is read-only without
        // it.
        txtName->setReadOnly(access(folderOf(paths.first()).constData(), W_OK) != 0);
        FileStat fileStat;
        if (S_ISDIR(info.st_mode))
            fileStat.flags |= FileStat::Folder;
        if (S_ISLNK(info.st_mode))
            fileStat.flags |= FileStat::Link;
        fileStat.size = quint64(info.st_size);
        addText(QStringLiteral("Type:"),
                TypeTextOfFile(fileNameOf(paths.first()), fileStat, paths.first()), "lblType");
    } else {
        setWindowTitle(QStringLiteral("Properties"));
        txtName->setText(QStringLiteral("%1 items").arg(paths.size()));
        txtName->setReadOnly(true);
    }
    addText(QStringLiteral("Location:"),
            paths.isEmpty() ? QString() : QFile::decodeName(folderOf(paths.first())),
            "lblLocation");
    lblSize = addText(QStringLiteral("Size:"), QString(), "lblSize");
    if (known) {
        if (S_ISLNK(info.st_mode)) {
            // readlink writes no terminating zero and returns the byte count, so the target is cut
            // to exactly that length; a failure shows an empty target.
            QByteArray target(PATH_MAX, '\0');
            const ssize_t length =
                readlink(paths.first().constData(), target.data(), std::size_t(target.size()));
            addText(QStringLiteral("Target:"),
                    length < 0 ? QString() : QFile::decodeName(target.left(length)), "lblTarget");
        }
        addText(QStringLiteral("Modified:"), timeText(info.st_mtim), "lblModified");
        addText(QStringLiteral("Accessed:"), timeText(info.st_atim), "lblAccessed");
        addText(QStringLiteral("Changed:"), timeText(info.st_ctim), "lblChanged");
        const passwd* user = getpwuid(info.st_uid);
        const group* userGroup = getgrgid(info.st_gid);
        addText(
            QStringLiteral("Owner:"),
            QStringLiteral("%1, group %2")
                .arg(user ? QString::fromLocal8Bit(user->pw_name) : QString::number(info.st_uid),
                     userGroup ? QString::fromLocal8Bit(userGroup->gr_name)
                               : QString::number(info.st_gid)),
            "lblOwner");
        // A link's own bits mean nothing on Linux.
        if (!S_ISLNK(info.st_mode))
            layout->addWidget(permissionsBox(info.st_mode));
    }
    m_buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply())
            accept();
    });
    // Apply runs apply without closing the dialog; Ok runs it and closes only on success.
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &PropertiesDialog::apply);
    startCounting();
}

PropertiesDialog::~PropertiesDialog()
{
    // The worker lambda holds a reference to m_stop, so the thread is stopped and waited for
    // before the members it uses are destroyed.
    m_stop = true;
    if (m_counter)
        m_counter->wait();
}

QWidget* PropertiesDialog::permissionsBox(unsigned mode)
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString columns[] = {QStringLiteral("Read"), QStringLiteral("Write"),
                               QStringLiteral("Execute")};
    const QString rows[] = {QStringLiteral("Owner"), QStringLiteral("Group"),
                            QStringLiteral("Others")};
    for (int column = 0; column < 3; ++column)
        grid->addWidget(new QLabel(columns[column], box), 0, column + 1);
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(rows[row], box), row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            auto* check = new QCheckBox(box);
            const int bit = row * 3 + column;
            // Boxes are created and appended in modeBits order, so m_modeBoxes[i] matches
            // modeBits[i] in apply; their names run from chkMode0 to chkMode8.
            check->setObjectName(QStringLiteral("chkMode%1").arg(bit));
            check->setChecked(mode & modeBits[bit]);
            grid->addWidget(check, row + 1, column + 1);
            m_modeBoxes.append(check);
        }
    }
    return box;
}

void PropertiesDialog::showSize(qint64 bytes, qint64 files, qint64 folders, bool finished)
{
    QString text = bytesText(bytes);
    // File and folder counts appear only when at least one folder was counted; a single file shows
    // its size alone.
    if (folders > 0)
        text += QStringLiteral(", %1 files, %2 folders").arg(files).arg(folders);
    lblSize->setText(finished ? text : text + QStringLiteral(" (counting...)"));
    // Only the final post marks the count finished and emits sizeCountFinished.
    if (finished) {
        m_counted = true;
        emit sizeCountFinished();
    }
}

void PropertiesDialog::startCounting()
{
    QPointer<PropertiesDialog> self(this);
    // Runs on the worker thread; the queued call runs the update on the dialog's thread, and the
    // QPointer check drops updates that arrive after the dialog was deleted.
    auto post = [self](TreeTotals totals, bool finished) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, totals, finished] {
                // Example: one folder holding two subfolders is walked as three folders and shown
                // as two; a single file walks no folder, so nothing is subtracted.
                if (self)
                    // The folders counted include the items themselves.
                    self->showSize(totals.bytes, totals.files,
                                   totals.folders - (totals.folders > 0 ? 1 : 0), finished);
            },
            Qt::QueuedConnection);
    };
    // The thread gets its own copy of the paths and of the post function, but holds stop by
    // reference; parenting the thread to the dialog deletes it along with the dialog.
    m_counter = QThread::create([paths = m_paths, &stop = m_stop, post] {
        TreeTotals totals;
        for (const QByteArray& path : paths)
            countTree(AT_FDCWD, path.constData(), totals, stop,
                      [&](const TreeTotals& running) { post(running, false); });
        // A stopped walk posts no final totals, so the size stays marked as counting.
        if (!stop)
            post(totals, true);
    });
    m_counter->setParent(this);
    m_counter->start();
}

bool PropertiesDialog::apply()
{
    // Several items have nothing editable, so applying them always succeeds.
    if (m_paths.size() != 1)
        return true;
    // A reference, so a successful rename below updates the stored path for later applies.
    QByteArray& path = m_paths.first();
    if (!m_modeBoxes.isEmpty()) {
        struct stat info;
        if (lstat(path.constData(), &info) == 0) {
            // Bits above the nine shown (setuid, setgid and sticky) are kept; for example, 0755
            // with group execute cleared becomes 0745, and chmod runs only when the value changed.
            mode_t mode = info.st_mode & 07777;
            for (int bit = 0; bit < 9; ++bit)
                mode = m_modeBoxes[bit]->isChecked() ? mode | modeBits[bit] : mode & ~modeBits[bit];
            if (mode != (info.st_mode & 07777) && chmod(path.constData(), mode) != 0) {
                MsgBox(QStringLiteral("The permissions of \"%1\" could not be changed: %2")
                           .arg(m_shownName, QString::fromLocal8Bit(strerror(errno))),
                       QStringLiteral("Error"), MsgBoxFlags::IconWarning);
                return false;
            }
        }
    }
    const QString name = txtName->text();
    // The comparison is with m_shownName, which is updated after each rename, so pressing Apply
    // again does nothing.
    if (txtName->isReadOnly() || name == m_shownName)
        return true;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        MsgBox(QStringLiteral("\"%1\" is not a valid name.").arg(name), QStringLiteral("Error"),
               MsgBoxFlags::IconWarning);
        return false;
    }
    const QByteArray target = folderOf(path) + '/' + QFile::encodeName(name);
    // Never over an existing item.
    if (renameat2(AT_FDCWD, path.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0) {
        // RENAME_NOREPLACE reports a taken name as EEXIST, which is shown in words instead of the
        // system text.
        const QString reason = errno == EEXIST ? QStringLiteral("an item of that name exists")
                                               : QString::fromLocal8Bit(strerror(errno));
        MsgBox(QStringLiteral("\"%1\" could not be renamed: %2").arg(m_shownName, reason),
               QStringLiteral("Error"), MsgBoxFlags::IconWarning);
        return false;
    }
    path = target;
    m_shownName = name;
    setWindowTitle(QStringLiteral("%1 Properties").arg(name));
    return true;
}

void ShowPropertiesDialog(const QList<QByteArray>& paths, QWidget* owner)
{
    auto* dialog = new PropertiesDialog(paths, owner);
    // Non-modal and deleted on close; the destructor then stops the size count.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
