#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Loads fonts on a second core while the main thread builds the windows. Reading
// fontconfig's configuration and caches, then filling Qt's font database from them, is the
// largest single cost of showing the first window with text.
//
// The loader first reads fontconfig's configuration, which needs nothing of Qt; once
// applicationReady() says the application object exists it fills Qt's font database, whose
// functions are safe to call from any thread, and looks up the desktop font's fallback
// families, which the database keeps for all threads. Call waitForFontConfig() before the main
// thread first uses a font: a lookup that started while fontconfig was still loading would load
// everything a second time. A lookup during the second step merely waits for it. Call
// finish() before the application object goes away.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    void applicationReady();
    void waitForFontConfig();
    void finish();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    enum class Request { None, FillDatabase, Stop };
    void load();
    void request(Request request);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_fontConfigLoaded = false;
    Request m_request = Request::None;
    std::thread m_loader;
};
