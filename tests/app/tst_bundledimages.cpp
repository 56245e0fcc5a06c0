/*
 * Checks that a BundledImagePreload, while it lives, hands out the same pictures and shaped
 * pictures that bundledImage and bundledShapedPicture read on their own, each one at most once,
 * and that plain reads work again after it is gone or when nothing was taken from it. Each test
 * first reads the splash picture and every PNG under the icons resource folder without a preload
 * as the expected values, then reads them again with a preload alive and compares.
 */
#include "TestMain.h"
#include "app/BundledImages.h"

#include <QDirIterator>

class TestBundledImages : public QObject
{
    Q_OBJECT

    static QStringList bundledPaths()
    {
        // Called before the walk so the resource folders exist when QDirIterator lists them.
        bundledImage(":/splash/splash.png"); // registers the resources
        QStringList paths{":/splash/splash.png"};
        for (QDirIterator icons(":/icons", {"*.png"}, QDir::Files); icons.hasNext();)
            paths.append(icons.next());
        return paths;
    }

private slots:
    void preloadGivesTheSamePictures()
    {
        const QStringList paths = bundledPaths();
        QVERIFY(paths.size() > 1);
        QList<QImage> expected;
        for (const QString& path : paths) {
            expected.append(bundledImage(path));
            QVERIFY2(!expected.last().isNull(), qPrintable(path));
        }
        {
            BundledImagePreload preload;
            // Asked in another order than decoded: each waits for its own picture.
            for (qsizetype i = paths.size() - 1; i >= 0; --i)
                QCOMPARE(bundledImage(paths[i]), expected[i]);
            // Each is handed out once; asked again, it is read again.
            QCOMPARE(bundledImage(paths.first()), expected.first());
            // The bundledImage call just above already took this picture, so nothing is left for
            // it.
            QVERIFY(preload.take(paths.first()).isNull());
            // An unknown path gives a null image even with the preload alive.
            QVERIFY(bundledImage(":/icons/no-such-picture.png").isNull());
        }
        // Once the preload is destroyed, reads go to the resource again.
        QCOMPARE(bundledImage(paths.last()), expected.last());
    }

    void preloadShapesTheSplashPicture()
    {
        const QString splash = bundledPaths().first();
        const ShapedPicture expected = bundledShapedPicture(splash);
        QVERIFY(!expected.picture.isNull());
        // Shaping it on the picture thread converts nothing.
        QCOMPARE(expected.picture.format(), QImage::Format_RGB32);
        QVERIFY(!expected.shape.isEmpty());
        // The shape must fit within the picture's width.
        QVERIFY(expected.shape.boundingRect().width() <= expected.picture.width());
        BundledImagePreload preload;
        const ShapedPicture preloaded = bundledShapedPicture(splash);
        QCOMPARE(preloaded.picture, expected.picture);
        QCOMPARE(preloaded.shape, expected.shape);
        // Handed out once; asked again, it is shaped again.
        QVERIFY(preload.takeShaped(splash).picture.isNull());
        QCOMPARE(bundledShapedPicture(splash).shape, expected.shape);
    }

    void preloadMayGoUnused()
    {
        const QStringList paths = bundledPaths();
        {
            // Destroyed with nothing taken from it; later reads must still work.
            BundledImagePreload preload;
        }
        QVERIFY(!bundledImage(paths.first()).isNull());
    }
};

TARNWICK_TEST_MAIN_CORE(TestBundledImages)
#include "tst_bundledimages.moc"
