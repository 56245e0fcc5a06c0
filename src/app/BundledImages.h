#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Pictures shipped inside the program (toolbar fallbacks, the splash picture). All of them are
// PNG: naming the format spares the image reader probing every installed format plug-in for
// each picture, which is most of the cost of loading small pictures at start-up.
QImage bundledImage(const QString& resourcePath);
QIcon bundledIcon(const QString& resourcePath);

// Decodes every bundled picture on a thread of its own, the splash picture first, while the
// main thread starts the application and builds the windows. While it lives, bundledImage()
// hands out each decoded picture once, waiting for it if it is still being decoded. Pictures
// need no application object, so it may start before one exists. Create it on the main
// thread; at most one at a time.
class BundledImagePreload
{
public:
    BundledImagePreload();
    ~BundledImagePreload();
    BundledImagePreload(const BundledImagePreload&) = delete;
    BundledImagePreload& operator=(const BundledImagePreload&) = delete;

    // The decoded picture of the path, or a null image when the path is not bundled.
    QImage take(const QString& resourcePath);

private:
    void decodeAll();

    std::mutex m_mutex;
    std::condition_variable m_decoded;
    QHash<QString, QImage> m_images;
    bool m_done = false;
    std::thread m_decoder;
};
