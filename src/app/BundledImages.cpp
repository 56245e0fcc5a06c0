#include "BundledImages.h"

#include "image/PngCodec.h"

#include <QDirIterator>
#include <QPixmap>
#include <QResource>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<BundledImagePreload*> activePreload = nullptr;

// Read with the program's own decoder: Qt's image reader first looks for format plug-ins,
// which another thread must not do while the application object is being made.
QImage decodeBundled(const QString& resourcePath)
{
    const QResource resource(resourcePath);
    QImage image;
    QString error;
    if (!resource.isValid() || !decodePng(resource.uncompressedData(), image, error))
        return {};
    return image;
}

// In the format a pixmap of it is made of. The decoder gives RGB32 or ARGB32; premultiplying
// here rather than through QImage's conversions keeps this thread from starting Qt's global
// thread pool, which would then belong to it.
QImage readPng(const QString& resourcePath)
{
    const QImage image = decodeBundled(resourcePath);
    if (image.format() != QImage::Format_ARGB32)
        return image;
    QImage premultiplied(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(premultiplied.scanLine(y));
        std::transform(from, from + image.width(), to,
                       [](QRgb pixel) { return qPremultiply(pixel); });
    }
    return premultiplied;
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
    return shapePicture(decodeBundled(resourcePath));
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
    {
        // Pictures nobody asked for by now (those the icon theme has) are left undecoded.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_decoder.join();
}

void BundledImagePreload::decodeAll()
{
    // The splash window's shape is the costliest part of showing it. The picture has no
    // transparency, so it needs no conversion that could start Qt's thread pool here.
    ShapedPicture splash = shapePicture(decodeBundled(splashPath));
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
        if (std::lock_guard lock(m_mutex); m_stopping)
            break;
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
