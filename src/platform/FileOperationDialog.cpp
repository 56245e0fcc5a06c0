/*
 * Runs a FileOperation on a worker thread while the GUI thread waits in a local QEventLoop, and
 * shows a progress dialog only if the work outlasts ProgressDelayMs. The worker reports through
 * FileOperationRunner's FileOpHandler methods: progress goes into a mutex-guarded latest snapshot
 * that a timer copies into TFileProgressDialog, conflicts are asked on the GUI thread through a
 * blocking queued call, and failures are gathered and shown in one message box after the worker
 * has been joined. Cancelling from the dialog only sets the operation's flag; the loop ends when
 * the worker finishes.
 */
#include "FileOperationDialog.h"

#include "MsgBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

namespace {
// The dialog polls the latest snapshot on this period instead of repainting on every callback, so
// progressed() on the worker stays quick.
constexpr int refreshMs = 100;
// Failures listed in the box itself; the rest go to its details.
constexpr int listedFailures = 10;

QString titleOf(FileOpKind kind)
{
    switch (kind) {
    case FileOpKind::Copy:
        return QStringLiteral("Copying");
    case FileOpKind::Move:
        return QStringLiteral("Moving");
    case FileOpKind::Link:
        return QStringLiteral("Creating Links");
    case FileOpKind::Trash:
        return QStringLiteral("Moving to Trash");
    case FileOpKind::Delete:
        return QStringLiteral("Deleting");
    }
    return {};
}

QString failedVerb(FileOpKind kind)
{
    switch (kind) {
    case FileOpKind::Copy:
        return QStringLiteral("copied");
    case FileOpKind::Move:
        return QStringLiteral("moved");
    case FileOpKind::Link:
        return QStringLiteral("linked");
    case FileOpKind::Trash:
        return QStringLiteral("moved to the Trash");
    case FileOpKind::Delete:
        return QStringLiteral("deleted");
    }
    return {};
}

QString nameOf(const QByteArray& path)
{
    return QFile::decodeName(BaseName(path));
}
} // namespace

TFileProgressDialog::TFileProgressDialog(const QString& title, QWidget* parent)
    : QDialog(parent), m_name(new QLabel(this)), m_counts(new QLabel(this)),
      m_speed(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmFileProgress"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    m_name->setObjectName(QStringLiteral("lblName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(360);
    m_counts->setObjectName(QStringLiteral("lblCounts"));
    m_speed->setObjectName(QStringLiteral("lblSpeed"));
    // The bar counts in thousandths; showProgress scales the fraction done by 1000.
    m_bar->setRange(0, 1000);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFileProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_counts),
                            static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_speed),
                            static_cast<QWidget*>(buttons)})
        layout->addWidget(widget);
}

void TFileProgressDialog::showProgress(const FileOpProgress& progress, qint64 elapsedMs)
{
    const QLocale locale;
    m_name->setText(QFile::decodeName(progress.currentName));
    QString counts =
        QStringLiteral("%1 of %2 items").arg(progress.filesDone).arg(progress.filesTotal);
    if (progress.bytesTotal > 0)
        counts += QStringLiteral(", %1 of %2")
                      .arg(locale.formattedDataSize(progress.bytesDone),
                           locale.formattedDataSize(progress.bytesTotal));
    m_counts->setText(counts);
    // The fraction follows bytes when any were counted, otherwise items: 3 of 4 items with no
    // bytes gives 0.75, shown as 750.
    const bool byBytes = progress.bytesTotal > 0;
    const double done = byBytes ? double(progress.bytesDone) / double(progress.bytesTotal)
                        : progress.filesTotal > 0
                            ? double(progress.filesDone) / double(progress.filesTotal)
                            : 0.0;
    m_bar->setValue(int(qBound(0.0, done, 1.0) * 1000));
    // Without elapsed time or any progress there is nothing to extrapolate from, and done would
    // divide by zero below.
    if (elapsedMs <= 0 || done <= 0) {
        m_speed->clear();
        return;
    }
    // Remaining time is extrapolated linearly: 20000 ms elapsed at 0.25 done gives 20000 * 0.75 /
    // 0.25 / 1000 = 60 s.
    const qint64 leftSeconds = qint64(double(elapsedMs) * (1.0 - done) / done / 1000.0);
    QString speed;
    if (byBytes)
        speed = QStringLiteral("%1/s, ").arg(locale.formattedDataSize(
            qint64(double(progress.bytesDone) * 1000.0 / double(elapsedMs))));
    // The +1 rounds up so the estimate never reads zero: 60 s shows as "about 2 min left", 59 s as
    // "about 60 s left".
    speed += leftSeconds >= 60 ? QStringLiteral("about %1 min left").arg(leftSeconds / 60 + 1)
                               : QStringLiteral("about %1 s left").arg(leftSeconds + 1);
    m_speed->setText(speed);
}

// Overriding reject keeps Cancel and Escape from closing the dialog while the worker still uses
// it.
void TFileProgressDialog::reject()
{
    // The operation ends by itself once it sees the request; the dialog closes then.
    emit cancelRequested();
}

// Shown on the GUI thread; when both items are folders the text explains that Replace merges them
// rather than naming the source folder.
ConflictChoice AskFileConflict(const FileConflict& conflict, bool& applyToAll, QWidget* parent)
{
    const QString what =
        conflict.targetIsFolder ? QStringLiteral("a folder") : QStringLiteral("a file");
    std::unique_ptr<QMessageBox> box(
        createMessageBox(QStringLiteral("This folder already contains %1 named \"%2\".\n\n%3")
                             .arg(what, nameOf(conflict.target),
                                  conflict.sourceIsFolder && conflict.targetIsFolder
                                      ? QStringLiteral("Replace merges the two folders.")
                                      : QStringLiteral("Replace it with the item from \"%1\"?")
                                            .arg(QFile::decodeName(ParentPath(conflict.source)))),
                         QStringLiteral("Confirm"), MsgBoxFlags::IconQuestion));
    // Passing the box's own window flags keeps it a separate dialog window over the parent instead
    // of turning it into a child widget.
    if (parent)
        box->setParent(parent, box->windowFlags());
    // The standard buttons make way for the answers; removing does not free them.
    for (QAbstractButton* standard : box->buttons()) {
        box->removeButton(standard);
        delete standard;
    }
    const struct
    {
        const char* caption;
        ConflictChoice choice;
        QMessageBox::ButtonRole role;
    } answers[] = {{"&Replace", ConflictChoice::Replace, QMessageBox::AcceptRole},
                   {"&Skip", ConflictChoice::Skip, QMessageBox::NoRole},
                   {"&Keep Both", ConflictChoice::KeepBoth, QMessageBox::ActionRole},
                   {"Cancel", ConflictChoice::Cancel, QMessageBox::RejectRole}};
    QList<QPushButton*> buttons;
    for (const auto& answer : answers)
        buttons << box->addButton(QLatin1String(answer.caption), answer.role);
    // Indexes follow the answers table: Skip is the default and Cancel answers Escape.
    box->setDefaultButton(buttons[1]);
    box->setEscapeButton(buttons[3]);
    auto* forAll = new QCheckBox(QStringLiteral("&Apply to all conflicts"));
    box->setCheckBox(forAll);
    execMessageBox(*box);
    const qsizetype clicked = buttons.indexOf(qobject_cast<QPushButton*>(box->clickedButton()));
    // Closing the box without one of the four buttons gives index -1, which counts as Cancel.
    const ConflictChoice choice = clicked < 0 ? ConflictChoice::Cancel : answers[clicked].choice;
    // A cancel is never remembered for later conflicts, even with the box ticked.
    applyToAll = forAll->isChecked() && choice != ConflictChoice::Cancel;
    return choice;
}

FileOperationRunner::FileOperationRunner(QWidget* parent) : m_parent(parent) {}

bool FileOperationRunner::run(FileOpKind kind, const QList<QByteArray>& sources,
                              const QByteArray& destination, const QByteArray& linkPrefix)
{
    m_failures.clear();
    m_latest = FileOpProgress();
    // The operation, the loop and succeeded live on this frame and the worker uses them by
    // reference, so the join below must happen before returning.
    FileOperation operation(kind, sources, destination, *this);
    operation.setLinkPrefix(linkPrefix);
    QEventLoop loop;
    bool succeeded = false;
    std::thread worker([&] {
        succeeded = operation.run();
        // Queued so the exit runs on the GUI thread inside exec; its code 1 tells completion apart
        // from the delay timer's 0, and a worker that ends before exec starts still leaves the
        // event waiting.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.exit(1); }, Qt::QueuedConnection);
    });
    QElapsedTimer clock;
    clock.start();
    // Quick operations end before the window would show; until then the user's input waits.
    QTimer::singleShot(ProgressDelayMs, &loop, [&loop] { loop.exit(0); });
    // Code 0 means the delay passed first, so the dialog is shown and the second exec waits for
    // the worker's exit(1).
    if (loop.exec(QEventLoop::ExcludeUserInputEvents) == 0) {
        TFileProgressDialog dialog(titleOf(kind), m_parent);
        connect(&dialog, &TFileProgressDialog::cancelRequested, &dialog,
                [&operation] { operation.cancel(); });
        QTimer refresh;
        connect(&refresh, &QTimer::timeout, &dialog, [&] {
            // m_latest is written by the worker in progressed(), hence the lock on both sides.
            QMutexLocker lock(&m_mutex);
            dialog.showProgress(m_latest, clock.elapsed());
        });
        refresh.start(refreshMs);
        dialog.show();
        loop.exec();
    }
    // The worker has already queued its exit, so this join only waits for the thread to end.
    worker.join();
    if (!m_failures.isEmpty())
        showFailures(kind);
    return succeeded;
}

void FileOperationRunner::progressed(const FileOpProgress& progress)
{
    QMutexLocker lock(&m_mutex);
    m_latest = progress;
}

ConflictChoice FileOperationRunner::conflict(const FileConflict& conflict, bool& applyToAll)
{
    ConflictChoice choice = ConflictChoice::Cancel;
    // The worker blocks until the GUI thread has answered, so choice and applyToAll stay valid for
    // the lambda to write; calling this from the GUI thread itself would wait on itself forever.
    QMetaObject::invokeMethod(
        this, [&] { choice = AskFileConflict(conflict, applyToAll, m_parent); },
        Qt::BlockingQueuedConnection);
    return choice;
}

void FileOperationRunner::failed(const QString& name, const QString& reason)
{
    QMutexLocker lock(&m_mutex);
    // Appended under the lock from the worker; showFailures reads the list only after the join.
    m_failures << QStringLiteral("%1: %2").arg(name, reason);
}

void FileOperationRunner::showFailures(FileOpKind kind)
{
    const qsizetype count = m_failures.size();
    QString text =
        count == 1 ? QStringLiteral("1 item could not be %1:").arg(failedVerb(kind))
                   : QStringLiteral("%1 items could not be %2:").arg(count).arg(failedVerb(kind));
    // At most listedFailures lines go in the text: 13 failures list 10 and add "... and 3 more",
    // with the full list in the details.
    text += QLatin1Char('\n') + m_failures.mid(0, listedFailures).join(QLatin1Char('\n'));
    if (count > listedFailures)
        text += QStringLiteral("\n... and %1 more (see the details).").arg(count - listedFailures);
    std::unique_ptr<QMessageBox> box(
        createMessageBox(text, QStringLiteral("Error"), MsgBoxFlags::IconWarning));
    if (count > listedFailures)
        box->setDetailedText(m_failures.join(QLatin1Char('\n')));
    execMessageBox(*box);
}
