#include "FontWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

#include <fontconfig/fontconfig.h>

FontWarmUp::FontWarmUp() : m_loader([this] { load(); }) {}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::load()
{
    FcInit();
    std::unique_lock lock(m_mutex);
    m_fontConfigLoaded = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_request != Request::None; });
    if (m_request == Request::FillDatabase) {
        lock.unlock();
        QFontDatabase::families();
        // Measuring text looks up the fallback families of the desktop font, which the font
        // database keeps for every thread; the window's first text then finds them.
        QFontMetrics(QGuiApplication::font()).height();
    }
}

void FontWarmUp::request(Request request)
{
    std::lock_guard lock(m_mutex);
    if (m_request == Request::None) {
        m_request = request;
        m_changed.notify_all();
    }
}

void FontWarmUp::applicationReady()
{
    request(Request::FillDatabase);
}

void FontWarmUp::waitForFontConfig()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_fontConfigLoaded; });
}

void FontWarmUp::finish()
{
    // Without an application object (its construction failed) the loader must not go on.
    request(Request::Stop);
    if (m_loader.joinable())
        m_loader.join();
}
