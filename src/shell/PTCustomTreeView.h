#pragma once

#include "PTCustomItemView.h"

#include <QColor>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>

#include <QMenu>

// The base of the shell tree: a QTreeView with the custom-draw helper, colours, and one
// routing of right clicks, the menu key and Shift+F10 to a per-node context menu hook.
//
// Context menus: a right click on a node pops PopupMenu (as DoNodeContextMenu leaves it)
// at the mouse and raises the popup-suppress flag, which keeps the same click from opening
// a second menu until the button is released; a right click beside the nodes pops PopupMenu
// unless a node is selected. The menu key and Shift+F10 open the selected node's menu at
// the centre of its text, or PopupMenu at the top-left corner when nothing is selected.
class TPTCustomTreeView : public TPTCustomItemView
{
    Q_OBJECT
public:
    explicit TPTCustomTreeView(QWidget* parent = nullptr);
    ~TPTCustomTreeView() override;

    // May change the point (viewport coordinates) and the menu of a node's context menu.
    std::function<void(TPTCustomTreeView* aSender, const QModelIndex& aNode, QPoint& aPos,
                       QMenu*& aMenu)>
        OnNodeContextMenu;

    // Background colour (invalid: the style's) and text colour of the items.
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor& color);

    bool PopupSuppressed() const { return m_popupSuppressed; }

protected:
    virtual void KeyboardContextMenu();
    virtual void ContextMenuAt(const QModelIndex& node, QPoint pos);
    virtual void DoNodeContextMenu(const QModelIndex& node, QPoint& pos, QMenu*& menu);

    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    void popup(QMenu* menu, QPoint viewportPos);

private:
    void applyColors();

    bool m_popupSuppressed = false;
    QColor m_color;
    QColor m_fontColor;
};

// Whether a key press opens the keyboard context menu: the menu key without shift keys, or
// Shift+F10.
bool IsContextMenuKey(const QKeyEvent& event);
