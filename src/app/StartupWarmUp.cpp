#include "StartupWarmUp.h"

#include "platform/FileTypes.h"
#include "platform/Volumes.h"

#include <QBuffer>
#include <QImageReader>

StartupWarmUp::StartupWarmUp() : m_loader([this] { load(); }) {}

StartupWarmUp::~StartupWarmUp()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Waiting)
            m_state = State::Stopping;
    }
    m_changed.notify_all();
    m_loader.join();
}

void StartupWarmUp::frameShown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Waiting)
            m_state = State::FrameShown;
    }
    m_changed.notify_all();
}

void StartupWarmUp::load()
{
    // Kept for every thread until the mount table changes.
    currentVolumes();
    // Asking whether an empty device holds a PNG picture makes Qt ask every plugin first,
    // which loads them all; the answer itself does not matter.
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    QImageReader(&empty, "png").canRead();

    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_state != State::Waiting; });
    if (m_state == State::Stopping)
        return;
    lock.unlock();
    FileStat folder;
    folder.flags = FileStat::Folder;
    TypeTextOfFile("", folder, {});
}
