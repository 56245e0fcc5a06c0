#include "TestMain.h"
#include "app/StartupWarmUp.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

namespace {
// Whether a file whose path contains the given text is mapped into this process.
bool mapsFile(const QString& path)
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(path.toUtf8());
}

// Whether a library of the given folder is mapped into this process.
bool mapsLibraryIn(const QString& folder)
{
    return mapsFile(folder + '/');
}
} // namespace

class TestStartupWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheImagePluginsBeforeItGoes()
    {
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats";
        if (QDir(plugins).entryList({"*.so"}, QDir::Files).isEmpty())
            QSKIP("no image-format plugins installed");
        QVERIFY(!mapsLibraryIn(plugins));
        {
            StartupWarmUp warmUp;
        }
        QVERIFY(mapsLibraryIn(plugins));
    }

    void readsTheContentTypesOnceTheFrameIsShown()
    {
        // The shared content-type database is mapped into the process when it is first read.
        const QString types = "/mime/mime.cache";
        QVERIFY(!mapsFile(types));
        {
            StartupWarmUp warmUp;
        }
        QVERIFY(!mapsFile(types));
        {
            StartupWarmUp warmUp;
            warmUp.frameShown();
        }
        QVERIFY(mapsFile(types));
    }
};

TARNWICK_TEST_MAIN(TestStartupWarmUp)
#include "tst_startupwarmup.moc"
