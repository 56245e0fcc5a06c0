#pragma once

#include <QProxyStyle>

// The desktop's style, except that some standard pictures are read only when first drawn:
// - the overflow buttons' of toolbars and menu bars: every bar makes such a button when it is
//   created, while the button shows only once its bar runs out of room;
// - the drive pictures: the first picture Qt reads by its contents loads every image-format
//   plug-in, which a window being built should leave to a warm-up thread until it paints.
// Without a base style it uses the one the application would have.
class LazyIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit LazyIconStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
