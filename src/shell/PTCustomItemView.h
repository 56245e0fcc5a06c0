#pragma once

#include "CustomDraw.h"

#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>

class QMenu;

// What the tree and list view bases share: a QTreeView whose items and whole-view stages
// are drawn through the custom-draw helper, and the popup menu shown where no item's own
// menu applies.
class TPTCustomItemView : public QTreeView, public TPTCustomDrawHost
{
    Q_OBJECT
public:
    // isTree: the helper's stage data say whether it draws a tree node or a list item.
    TPTCustomItemView(QWidget* parent, bool isTree);
    ~TPTCustomItemView() override;

    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // Starts the view's drags instead of the item view's own handling when set.
    std::function<void(Qt::DropActions)> OnStartDrag;

    // The helper of the latest drawing stage.
    TPTCustomDraw* CurrentCustomDraw() const { return m_customDraw.get(); }

    TPTCustomDraw* RunCustomDraw(TPTCustomDrawStage stage, const QModelIndex& index,
                                 const QStyleOptionViewItem& option, QPainter* painter) override;

    // Raised by CustomDraw at every stage: how a control that holds the view (rather than
    // deriving from it) raises its own custom-draw events.
    std::function<void(TPTCustomDraw& helper, const QModelIndex& index)> OnCustomDrawStage;

protected:
    virtual std::unique_ptr<TPTCustomDraw> CreateCustomDraw(TPTCustomDrawStage stage,
                                                            const QStyleOptionViewItem& option,
                                                            QPainter* painter);
    // Raises the handlers of a stage (OnCustomDrawStage here).
    virtual void CustomDraw(TPTCustomDraw& helper, const QModelIndex& index);

    // Runs the pre-paint and post-paint stages around the view's own painting.
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool m_isTree;
    QPointer<QMenu> m_popupMenu;
    std::unique_ptr<TPTCustomDraw> m_customDraw;
};
