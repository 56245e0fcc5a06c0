#pragma once

#include <QProxyStyle>

// The desktop's style, except that the pictures of the overflow buttons of toolbars and menu
// bars are read only when first drawn. Every toolbar and menu bar makes such a button when it
// is created, and reading its picture reads image files, while the button shows only once its
// bar runs out of room. Without a base style it uses the one the application would have.
class LazyIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit LazyIconStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
