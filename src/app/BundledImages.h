#pragma once

#include "widgets/TransImage.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Pictures shipped inside the program (toolbar fallbacks, the splash picture). All of them are
// PNG, read by the program's own decoder: Qt's image reader would probe every installed format
// plug-in, which is most of the cost of loading small pictures at start-up and may not be done
// on another thread before the application object exists.
// Pictures come in the format pixmaps are made of, so that making one converts nothing.
QImage bundledImage(const QString& resourcePath);
QIcon bundledIcon(const QString& resourcePath);
// A bundled picture made ready for a shaped window (the splash picture).
ShapedPicture bundledShapedPicture(const QString& resourcePath);

// Decodes every bundled picture on a thread of its own, the splash picture first and shaped,
// while the main thread starts the application and builds the windows. While it lives,
// bundledImage() and bundledShapedPicture() hand out each prepared picture once, waiting for
// it if it is still being prepared. Pictures need no application object, so it may start
// before one exists. Create it on the main thread; at most one at a time. When it goes, the
// pictures not yet decoded are left out.
class BundledImagePreload
{
public:
    BundledImagePreload();
    ~BundledImagePreload();
    BundledImagePreload(const BundledImagePreload&) = delete;
    BundledImagePreload& operator=(const BundledImagePreload&) = delete;

    // The decoded picture of the path, or a null image when the path is not bundled.
    QImage take(const QString& resourcePath);
    // The shaped splash picture of the path, or a null picture when it was not shaped here.
    ShapedPicture takeShaped(const QString& resourcePath);

private:
    void decodeAll();

    std::mutex m_mutex;
    std::condition_variable m_decoded;
    QHash<QString, QImage> m_images;
    QHash<QString, ShapedPicture> m_shaped;
    bool m_done = false;
    bool m_stopping = false;
    std::thread m_decoder;
};
