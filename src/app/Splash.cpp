/*
 * Builds the splash window: a frameless splash-screen widget holding the bundled shaped picture,
 * moved so that its centre meets the centre of the primary screen.
 */
#include "Splash.h"

#include "app/BundledImages.h"
#include "widgets/TransImage.h"

#include <QGuiApplication>
#include <QScreen>

ShapedPicture TfrmSplash::picture()
{
    return bundledShapedPicture(QStringLiteral(":/splash/splash.png"));
}

TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    m_image = new TTransImage(picture(), this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
