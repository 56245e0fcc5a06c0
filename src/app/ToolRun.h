#pragma once

#include "tools/ToolCallbacks.h"

#include <QEventLoop>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

// Runs a tool engine on a worker thread while the calling dialog keeps handling events, so
// its window stays alive and a cancel request is seen. The engine's callbacks come back to
// the user-interface thread: progress texts are posted, error messages and questions are
// shown there while the worker waits for them, one at a time and in order.
class ToolRun : public QObject
{
    Q_OBJECT
public:
    explicit ToolRun(QObject* parent = nullptr) : QObject(parent) {}

    // Callbacks for the engine: progress goes to showProgress, each error to an "Error"
    // message box, and cancelled() reads the flag cancel() sets.
    ToolCallbacks callbacks(std::function<void(const QString& text)> showProgress);

    // Runs work on a worker thread and returns when it has ended, running events meanwhile.
    // A run without a dialog of its own excludes user input, so that nothing else starts
    // before it ends; its messages take input in their own boxes.
    void run(const std::function<void()>& work,
             QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    bool isRunning() const { return m_running; }

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    // Calls ask on the user-interface thread and gives its answer back to the worker.
    template <typename Result> Result onUiThread(const std::function<Result()>& ask)
    {
        if (QThread::currentThread() == thread())
            return ask();
        Result answer{};
        QMetaObject::invokeMethod(
            this, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    // The latest progress text; only one is posted at a time, so a fast engine does not
    // flood the event queue with texts nobody reads.
    void postProgress(const QString& text);

    std::function<void(const QString& text)> m_showProgress;
    QMutex m_progressLock;
    QString m_progressText;
    bool m_progressPosted = false;
    std::atomic<bool> m_cancelled = false;
    bool m_running = false;
};
