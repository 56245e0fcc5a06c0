#include "ImagePluginWarmUp.h"

#include <QBuffer>
#include <QImageReader>

ImagePluginWarmUp::ImagePluginWarmUp()
    : m_loader([] {
          // Asking whether an empty device holds a PNG picture makes Qt ask every plugin
          // first, which loads them all; the answer itself does not matter.
          QBuffer empty;
          empty.open(QIODevice::ReadOnly);
          QImageReader(&empty, "png").canRead();
      })
{}

ImagePluginWarmUp::~ImagePluginWarmUp()
{
    m_loader.join();
}
