#include "TestMain.h"
#include "app/StartupWarmUp.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

namespace {
// Whether a library of the given folder is mapped into this process.
bool mapsLibraryIn(const QString& folder)
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(folder.toUtf8() + '/');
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
};

TARNWICK_TEST_MAIN(TestStartupWarmUp)
#include "tst_startupwarmup.moc"
