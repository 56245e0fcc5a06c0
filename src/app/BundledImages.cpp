#include "BundledImages.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPixmap>
#include <QThread>

#include <atomic>

namespace {
std::atomic<BundledImagePreload*> activePreload = nullptr;

QImage decodePng(const QString& resourcePath)
{
    QImageReader reader(resourcePath, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Converted as making a pixmap of it would convert it on the main thread.
QImage readPng(const QString& resourcePath)
{
    const QImage image = decodePng(resourcePath);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

const QString splashPath = QStringLiteral(":/splash/splash.png");
} // namespace

// The resources live in this static library, where the linker would otherwise leave them out.
// Q_INIT_RESOURCE declares a function, so this cannot sit in a namespace.
static void registerResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        Q_INIT_RESOURCE(splash);
        return true;
    }();
    Q_UNUSED(registered);
}

QImage bundledImage(const QString& resourcePath)
{
    registerResources();
    if (BundledImagePreload* preload = activePreload.load()) {
        QImage image = preload->take(resourcePath);
        if (!image.isNull())
            return image;
    }
    return readPng(resourcePath);
}

ShapedPicture bundledShapedPicture(const QString& resourcePath)
{
    registerResources();
    if (BundledImagePreload* preload = activePreload.load()) {
        ShapedPicture shaped = preload->takeShaped(resourcePath);
        if (!shaped.picture.isNull())
            return shaped;
    }
    return shapePicture(decodePng(resourcePath));
}

QIcon bundledIcon(const QString& resourcePath)
{
    return QIcon(QPixmap::fromImage(bundledImage(resourcePath)));
}

BundledImagePreload::BundledImagePreload()
{
    // Qt takes the first thread that uses it for its main thread: this one, not the decoder.
    QThread::currentThread();
    registerResources();
    activePreload.store(this);
    m_decoder = std::thread([this] { decodeAll(); });
}

BundledImagePreload::~BundledImagePreload()
{
    activePreload.store(nullptr);
    m_decoder.join();
}

void BundledImagePreload::decodeAll()
{
    // The splash window's shape is the costliest part of showing it.
    ShapedPicture splash = shapePicture(decodePng(splashPath));
    {
        std::lock_guard lock(m_mutex);
        m_shaped.insert(splashPath, std::move(splash));
        m_decoded.notify_all();
    }
    QStringList paths;
    for (QDirIterator icons(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files);
         icons.hasNext();)
        paths.append(icons.next());
    for (const QString& path : paths) {
        QImage image = readPng(path);
        std::lock_guard lock(m_mutex);
        m_images.insert(path, std::move(image));
        m_decoded.notify_all();
    }
    std::lock_guard lock(m_mutex);
    m_done = true;
    m_decoded.notify_all();
}

QImage BundledImagePreload::take(const QString& resourcePath)
{
    std::unique_lock lock(m_mutex);
    m_decoded.wait(lock, [&] { return m_done || m_images.contains(resourcePath); });
    return m_images.take(resourcePath);
}

ShapedPicture BundledImagePreload::takeShaped(const QString& resourcePath)
{
    std::unique_lock lock(m_mutex);
    m_decoded.wait(lock, [&] { return m_done || m_shaped.contains(resourcePath); });
    return m_shaped.take(resourcePath);
}
