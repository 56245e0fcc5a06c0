#include "StartupWarmUp.h"

#include "platform/FileTypes.h"
#include "platform/Volumes.h"

#include <QBuffer>
#include <QImageReader>

StartupWarmUp::StartupWarmUp()
    : m_loader([] {
          // Kept for every thread until the mount table changes.
          currentVolumes();
          // Asking whether an empty device holds a PNG picture makes Qt ask every plugin
          // first, which loads them all; the answer itself does not matter.
          QBuffer empty;
          empty.open(QIODevice::ReadOnly);
          QImageReader(&empty, "png").canRead();
          FileStat folder;
          folder.flags = FileStat::Folder;
          TypeTextOfFile("", folder, {});
      })
{}

StartupWarmUp::~StartupWarmUp()
{
    m_loader.join();
}
