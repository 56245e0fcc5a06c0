#include "Splash.h"

#include "widgets/TransImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

QImage TfrmSplash::picture()
{
    QImage image(409, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(4, 20, 401, 160), 40, 40);
    painter.fillPath(badge, QColor(0, 0, 128));
    painter.setBrush(QColor(0, 128, 128));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(24, 40, 120, 120));
    painter.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(150, 50, 250, 60), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Tarnwick"));
    QFont caption(QStringLiteral("Sans Serif"));
    caption.setPixelSize(16);
    painter.setFont(caption);
    painter.drawText(QRect(152, 110, 250, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version 1.12"));
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(54, 70, 60, 60));
    return image;
}

TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    m_image = new TTransImage(picture(), this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
