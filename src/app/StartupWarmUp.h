#pragma once

#include <thread>

// Reads, on a second core while the main thread builds the windows, what the main window's
// first showing would otherwise read on the main thread:
// - the mount table, read by the drive buttons;
// - Qt's image-format plugins: the first picture Qt reads by its contents (a style's standard
//   icon, a theme's icon) loads every installed plugin and the libraries behind them;
// - the content-type database, read by the file list's first type text.
// All are kept for every thread. Loading the plug-ins holds the dynamic linker's lock, so
// a thread started meanwhile waits for it: create it once the application object exists and
// the splash has been painted (its painting starts Qt's painting threads); it waits for
// the loader when it goes.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

private:
    std::thread m_loader;
};
