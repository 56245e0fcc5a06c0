#pragma once

#include "PTCustomListView.h"

#include <functional>

// The details view of the shell list: the item context menu goes to the list's shell menu
// when the list takes it, else to the base's hook and PopupMenu.
class TPTShellListView : public TPTCustomListView
{
    Q_OBJECT
public:
    using TPTCustomListView::TPTCustomListView;

    // Shows the shell menu at a viewport point; false leaves the menu to the base.
    std::function<bool(QPoint pos)> ShellMenu;

protected:
    void DoItemContextMenu(const QModelIndex& item, QPoint& pos, QMenu*& menu) override
    {
        if (ShellMenu && ShellMenu(pos)) {
            menu = nullptr;
            return;
        }
        TPTCustomListView::DoItemContextMenu(item, pos, menu);
    }
};
