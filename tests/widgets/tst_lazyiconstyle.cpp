/*
 * Tests LazyIconStyle, a style that wraps another and delays building some standard icons until
 * they are drawn. CountingStyle records every standardIcon request that reaches the wrapped style.
 * From that record a test can tell whether an icon was built when asked for or only when a pixmap
 * was taken. Delayed icons are compared with the common style's own in normal and disabled modes,
 * sizes included.
 */
#include "TestMain.h"
#include "widgets/LazyIconStyle.h"

#include <QApplication>
#include <QCommonStyle>
#include <QMenuBar>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

namespace {
// The common style, counting the standard pictures asked of it.
class CountingStyle : public QCommonStyle
{
public:
    // Records the request, then answers exactly as the common style would, so the wrapper's
    // results can be compared pixel for pixel.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        asked.append(which);
        return QCommonStyle::standardIcon(which, option, widget);
    }
    // Mutable because standardIcon is const; it holds one element per request, in order.
    mutable QList<StandardPixmap> asked;
};

// Renders at 16 by 16 and device pixel ratio 1, so two icons can be compared as images.
QImage imageOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(16, 16), 1.0, mode).toImage();
}
} // namespace

class TestLazyIconStyle : public QObject
{
    Q_OBJECT
private slots:
    // Both tool bar extension buttons, the horizontal one in both directions, and two drive icons
    // are expected to be delayed.
    void picturesAreReadWhenDrawn_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("which");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("horizontal")
            << QStyle::SP_ToolBarHorizontalExtensionButton << Qt::LeftToRight;
        QTest::newRow("horizontal, right to left")
            << QStyle::SP_ToolBarHorizontalExtensionButton << Qt::RightToLeft;
        QTest::newRow("vertical") << QStyle::SP_ToolBarVerticalExtensionButton << Qt::LeftToRight;
        QTest::newRow("hard disk") << QStyle::SP_DriveHDIcon << Qt::LeftToRight;
        QTest::newRow("network drive") << QStyle::SP_DriveNetIcon << Qt::LeftToRight;
    }
    void picturesAreReadWhenDrawn()
    {
        QFETCH(QStyle::StandardPixmap, which);
        QFETCH(Qt::LayoutDirection, direction);
        auto* base = new CountingStyle;
        LazyIconStyle style(base);
        QStyleOption option;
        option.direction = direction;
        const QIcon icon = style.standardIcon(which, &option);
        QVERIFY(!icon.isNull());
        // Getting the icon alone must not reach the wrapped style.
        QVERIFY(base->asked.isEmpty());

        const QIcon expected = QCommonStyle().standardIcon(which, &option);
        QVERIFY(!expected.isNull());
        QCOMPARE(imageOf(icon), imageOf(expected));
        QCOMPARE(imageOf(icon, QIcon::Disabled), imageOf(expected, QIcon::Disabled));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
        QCOMPARE(icon.actualSize(QSize(64, 64)), expected.actualSize(QSize(64, 64)));
        // Asked once, however often it is drawn, copies included.
        const QIcon copy = icon;
        QCOMPARE(imageOf(copy), imageOf(expected));
        // Drawing, reading sizes and drawing a copy together cause exactly one request, of the
        // same kind.
        QCOMPARE(base->asked, QList<QStyle::StandardPixmap>{which});
    }

    void otherPicturesComeAtOnce()
    {
        auto* base = new CountingStyle;
        LazyIconStyle style(base);
        // SP_DirIcon is not delayed: the request reaches the wrapped style as soon as the icon is
        // asked for.
        const QIcon icon = style.standardIcon(QStyle::SP_DirIcon);
        QCOMPARE(base->asked, QList<QStyle::StandardPixmap>{QStyle::SP_DirIcon});
        QCOMPARE(imageOf(icon), imageOf(QCommonStyle().standardIcon(QStyle::SP_DirIcon)));
    }

    // Last: it makes the style the application's.
    void barsAskNothingUntilTheyOverflow()
    {
        auto* base = new CountingStyle;
        QApplication::setStyle(new LazyIconStyle(base));
        QWidget window;
        auto* toolBar = new QToolBar(&window);
        new QMenuBar(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing a window with a tool bar and a menu bar must request none of the pictures.
        QVERIFY(base->asked.isEmpty());
        // The overflow button is found by its object name, and reading its icon causes the single
        // request.
        auto* overflow = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(overflow);
        QCOMPARE(imageOf(overflow->icon()),
                 imageOf(QCommonStyle().standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)));
        QCOMPARE(base->asked,
                 QList<QStyle::StandardPixmap>{QStyle::SP_ToolBarHorizontalExtensionButton});
    }
};

TARNWICK_TEST_MAIN(TestLazyIconStyle)
#include "tst_lazyiconstyle.moc"
