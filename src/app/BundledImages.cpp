#include "BundledImages.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPixmap>
#include <QThread>

#include <atomic>

namespace {
std::atomic<BundledImagePreload*> activePreload = nullptr;

QImage readPng(const QString& resourcePath)
{
    QImageReader reader(resourcePath, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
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
    QStringList paths{splashPath};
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
