/*
 * Gives the shell list's icon-style view an item delegate and whole-view painting that both go
 * through one custom-draw host.
 */
#include "ShellListIconView.h"

TPTShellListIconView::TPTShellListIconView(TPTCustomDrawHost* host, QWidget* parent)
    : TPTShellIconView(parent), m_host(host)
{
    setItemDelegate(new TPTCustomDrawDelegate(host, this));
}

void TPTShellListIconView::paintEvent(QPaintEvent* event)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    RunControlStages(*m_host, viewport(), option, [&] { TPTShellIconView::paintEvent(event); });
}
