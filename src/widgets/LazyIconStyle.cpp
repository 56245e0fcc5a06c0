/*
 * A proxy style that hands most standard icons straight to its base style, but for six of them
 * returns an icon whose engine asks the base style only when the icon is first painted, measured
 * or queried. Every QIcon call on such an icon funnels through icon(), which resolves once and
 * caches the result in the engine.
 */
#include "LazyIconStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>

namespace {
// A style's standard picture, asked of the style the first time it is needed.
class DeferredStandardIcon : public QIconEngine
{
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : m_style(style), m_which(which), m_direction(direction)
    {}

    // A copy carries the resolved flag and cached icon, so a clone made after first use does not
    // ask the style again.
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }
    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // The size comes in device pixels; the icon is asked in its own.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Buttons ask this to lay themselves out; only reading the picture would tell, and Qt's
    // styles have all of these pictures.
    bool isNull() override { return m_resolved && m_icon.isNull(); }

private:
    // Resolves at most once: m_resolved is set even when the style has been destroyed (the
    // QPointer is then null), so such an engine keeps a null icon and never retries.
    const QIcon& icon()
    {
        if (!m_resolved && m_style) {
            QStyleOption option;
            // The direction captured when the icon was made is used here, since no option or
            // widget is available at draw time.
            option.direction = m_direction;
            m_icon = m_style->standardIcon(m_which, &option);
        }
        m_resolved = true;
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    QIcon m_icon;
    bool m_resolved = false;
};
} // namespace

LazyIconStyle::LazyIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_DriveFDIcon:
    case SP_DriveHDIcon:
    case SP_DriveCDIcon:
    case SP_DriveNetIcon:
        break;
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    // Direction comes from the option first, then from the widget, and only when both are null
    // from the application.
    const Qt::LayoutDirection direction =
        option ? option->direction
               : (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection());
    // The engine asks baseStyle(), not this proxy; asking the proxy would land in this override
    // again and yield yet another deferred icon instead of a picture.
    return QIcon(new DeferredStandardIcon(baseStyle(), standardIcon, direction));
}
