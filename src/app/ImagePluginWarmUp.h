#pragma once

#include <thread>

// Loads Qt's image-format plugins on a second core while the main thread builds the windows.
// The first picture Qt reads by its contents (a style's standard icon, a theme's icon) loads
// every installed image plugin and the libraries behind them; done here, that first read
// finds them loaded. Create it once the application object exists; it waits for the loader
// when it goes.
class ImagePluginWarmUp
{
public:
    ImagePluginWarmUp();
    ~ImagePluginWarmUp();
    ImagePluginWarmUp(const ImagePluginWarmUp&) = delete;
    ImagePluginWarmUp& operator=(const ImagePluginWarmUp&) = delete;

private:
    std::thread m_loader;
};
