/*
 * Handles the shell tree's colours and its context menus. Colours go into the widget's palette,
 * and an invalid colour falls back to the style's standard palette. The menu key, Shift+F10 and
 * keyboard context events all lead to KeyboardContextMenu. A mouse context event on a node asks
 * the DoNodeContextMenu hook for the menu, shows it and raises m_popupSuppressed. Only the release
 * of the right button lowers that flag again, so until then a keyboard request or a click beside
 * the nodes opens nothing.
 */
#include "PTCustomTreeView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

// Only Shift, Ctrl and Alt are compared, so the menu key with Meta held still counts, while
// Ctrl+Shift+F10 does not.
bool IsContextMenuKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers shifts =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (event.key() == Qt::Key_Menu && shifts == Qt::NoModifier) ||
           (event.key() == Qt::Key_F10 && shifts == Qt::ShiftModifier);
}

TPTCustomTreeView::TPTCustomTreeView(QWidget* parent) : TPTCustomItemView(parent, true)
{
    // With the default policy Qt calls contextMenuEvent, where all the menu routing below happens.
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

TPTCustomTreeView::~TPTCustomTreeView() = default;

void TPTCustomTreeView::SetColor(const QColor& color)
{
    m_color = color;
    applyColors();
}

void TPTCustomTreeView::SetFontColor(const QColor& color)
{
    m_fontColor = color;
    applyColors();
}

void TPTCustomTreeView::applyColors()
{
    // The palette starts from the current one, so only the Base and Text roles change and the
    // others keep what they had.
    QPalette colours = palette();
    const QPalette standard = style()->standardPalette();
    colours.setColor(QPalette::Base, m_color.isValid() ? m_color : standard.color(QPalette::Base));
    colours.setColor(QPalette::Text,
                     m_fontColor.isValid() ? m_fontColor : standard.color(QPalette::Text));
    setPalette(colours);
}

void TPTCustomTreeView::changeEvent(QEvent* event)
{
    // A colour taken from the system follows a change of the system's colours.
    if (event->type() == QEvent::StyleChange && (!m_color.isValid() || !m_fontColor.isValid()))
        applyColors();
    QTreeView::changeEvent(event);
}

void TPTCustomTreeView::popup(QMenu* menu, QPoint viewportPos)
{
    // A null menu shows nothing. The point is in viewport coordinates and is mapped to global ones
    // for QMenu.
    if (menu)
        menu->popup(viewport()->mapToGlobal(viewportPos));
}

void TPTCustomTreeView::DoNodeContextMenu(const QModelIndex& node, QPoint& pos, QMenu*& menu)
{
    if (OnNodeContextMenu)
        OnNodeContextMenu(this, node, pos, menu);
}

void TPTCustomTreeView::ContextMenuAt(const QModelIndex& node, QPoint pos)
{
    // If the hook hands back a different menu, the suppress flag goes up before it pops, so a
    // keyboard or background request that follows opens nothing until the right button is
    // released.
    QMenu* menu = PopupMenu();
    DoNodeContextMenu(node, pos, menu);
    if (menu != PopupMenu())
        m_popupSuppressed = true;
    popup(menu, pos);
}

void TPTCustomTreeView::KeyboardContextMenu()
{
    const QModelIndex node = currentIndex();
    // The current node counts only when it is also selected. It then opens at the centre of its
    // visual rectangle, and otherwise PopupMenu opens at the viewport's top-left corner without
    // calling the hook.
    if (node.isValid() && selectionModel() && selectionModel()->isSelected(node)) {
        ContextMenuAt(node, visualRect(node).center());
        return;
    }
    popup(PopupMenu(), QPoint(0, 0));
}

void TPTCustomTreeView::keyPressEvent(QKeyEvent* event)
{
    // The key is caught before QTreeView sees it, so the base class never handles these keys.
    if (IsContextMenuKey(*event)) {
        event->accept();
        KeyboardContextMenu();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TPTCustomTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A keyboard request is ignored while a right click's menu is still open.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (!m_popupSuppressed)
            KeyboardContextMenu();
        return;
    }
    const QPoint pos = event->pos(); // mouse menus arrive through the viewport
    const QModelIndex node = indexAt(pos);
    // A click on a node always raises the flag, even when the hook kept PopupMenu.
    if (node.isValid()) {
        QPoint at = pos;
        QMenu* menu = PopupMenu();
        DoNodeContextMenu(node, at, menu);
        popup(menu, at);
        m_popupSuppressed = true;
        return;
    }
    const bool nodeSelected = selectionModel() && selectionModel()->hasSelection();
    // In this case the hook receives an invalid index.
    if (!nodeSelected && !m_popupSuppressed)
        ContextMenuAt({}, pos);
}

void TPTCustomTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class handles the release first; only then is the flag lowered, and only for the
    // right button.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        m_popupSuppressed = false;
}
