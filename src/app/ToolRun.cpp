/*
 * Drives a tool engine on a QtConcurrent worker while a local event loop keeps the interface
 * running. callbacks builds the engine's hooks over shared state: the atomic cancel flag, the
 * mutex-guarded latest progress text with its posted flag, and onUiThread for blocking error
 * boxes. run resets the flags and waits until the watcher finishes.
 */
#include "ToolRun.h"

#include "platform/MsgBox.h"
#include "tools/ToolTexts.h"

#include <QFutureWatcher>
#include <QtConcurrent>

ToolCallbacks ToolRun::callbacks(std::function<void(const QString& text)> showProgress)
{
    ToolCallbacks result;
    result.cancelled = [this] {
        return m_cancelled.load();
    };
    m_showProgress = std::move(showProgress);
    result.progress = [this](const QString& text) {
        postProgress(text);
    };
    result.error = [this](const QString& message) {
        onUiThread<int>([&message] {
            return MsgBox(message, ToolTexts::errorTitle, MsgBoxFlags::IconWarning);
        });
    };
    return result;
}

void ToolRun::postProgress(const QString& text)
{
    QMutexLocker lock(&m_progressLock);
    m_progressText = text;
    // If a post is already pending, only the text is replaced; that pending call then shows the
    // newest text.
    if (std::exchange(m_progressPosted, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        QString latest;
        {
            QMutexLocker lock(&m_progressLock);
            latest = m_progressText;
            m_progressPosted = false;
        }
        if (m_showProgress)
            m_showProgress(latest);
    });
}

void ToolRun::run(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    m_cancelled = false;
    m_running = true;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(work));
    // A task that has already ended needs no loop.
    if (!watcher.isFinished())
        loop.exec(flags);
    // Progress texts posted just before the end arrive before the caller goes on.
    QCoreApplication::sendPostedEvents(this);
    m_running = false;
}
