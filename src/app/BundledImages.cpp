#include "BundledImages.h"

#include <QImageReader>
#include <QPixmap>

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
    QImageReader reader(resourcePath, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon bundledIcon(const QString& resourcePath)
{
    return QIcon(QPixmap::fromImage(bundledImage(resourcePath)));
}
