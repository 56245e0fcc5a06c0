#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Reads, on a second core while the main thread builds the windows, what the main window's
// first showing would otherwise read on the main thread:
// - the mount table, read by the drive buttons;
// - Qt's image-format plugins: the first picture Qt reads by its contents (a style's standard
//   icon, a theme's icon) loads every installed plugin and the libraries behind them;
// - once frameShown() says the window's frame is on the screen, the content-type database,
//   read by the file list's first type text: the explorer windows are filled only after the
//   frame, so reading it earlier would only take a core from the frame.
// All are kept for every thread. Loading the plug-ins holds the dynamic linker's lock, so
// a thread started meanwhile waits for it: create it once the application object exists and
// the splash has been painted (its painting starts Qt's painting threads). It waits for the
// loader when it goes, which then skips what it was not yet told to read.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    void frameShown();

private:
    enum class State { Waiting, FrameShown, Stopping };
    void load();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Waiting;
    // Last: the loader starts once the members above exist.
    std::thread m_loader;
};
