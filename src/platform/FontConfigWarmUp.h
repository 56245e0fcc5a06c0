#pragma once

#include <thread>

// Loads the font configuration on a second core while the application object starts.
// Reading fontconfig's configuration and caches is the largest single cost of showing the
// first window with text. Call wait() before the first use of a font: a lookup that starts
// while the load runs would load everything a second time.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    void wait();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_loader;
};
