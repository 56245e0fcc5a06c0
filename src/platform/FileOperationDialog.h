#pragma once

#include "FileOperation.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QStringList>

class QLabel;
class QProgressBar;

// The progress window of a running file operation: the current name, files and bytes done,
// speed and time left, and Cancel.
class TFileProgressDialog : public QDialog
{
    Q_OBJECT
public:
    TFileProgressDialog(const QString& title, QWidget* parent);

    void showProgress(const FileOpProgress& progress, qint64 elapsedMs);

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel* m_name;
    QLabel* m_counts;
    QLabel* m_speed;
    QProgressBar* m_bar;
};

// Runs a file operation off the user-interface thread and stands in for the user: the
// progress window (after a short delay, so that quick operations do not flash one), the
// conflict question, and at the end one error box that names every failure with its reason.
// run() returns once the operation has ended; events keep flowing meanwhile.
class FileOperationRunner : public QObject, private FileOpHandler
{
    Q_OBJECT
public:
    explicit FileOperationRunner(QWidget* parent);

    // True when every item succeeded and nothing was cancelled.
    bool run(FileOpKind kind, const QList<QByteArray>& sources, const QByteArray& destination,
             const QByteArray& linkPrefix = {});

    // How long an operation runs before the progress window appears.
    static constexpr int ProgressDelayMs = 400;

private:
    void progressed(const FileOpProgress& progress) override;
    ConflictChoice conflict(const FileConflict& conflict, bool& applyToAll) override;
    void failed(const QString& name, const QString& reason) override;
    void showFailures(FileOpKind kind);

    QPointer<QWidget> m_parent;
    QMutex m_mutex;
    FileOpProgress m_latest;
    QStringList m_failures;
};

// The conflict question on its own, as the runner asks it.
ConflictChoice AskFileConflict(const FileConflict& conflict, bool& applyToAll, QWidget* parent);
