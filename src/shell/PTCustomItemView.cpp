/*
 * A tree view base whose delegate and paint event route each drawing stage to RunCustomDraw.
 * RunCustomDraw makes a helper through the overridable CreateCustomDraw, passes it to CustomDraw's
 * handler and keeps it until the next stage replaces it.
 */
#include "PTCustomItemView.h"

#include <QMenu>

TPTCustomItemView::TPTCustomItemView(QWidget* parent, bool isTree)
    : QTreeView(parent), m_isTree(isTree)
{
    setItemDelegate(new TPTCustomDrawDelegate(this, this));
}

TPTCustomItemView::~TPTCustomItemView() = default;

std::unique_ptr<TPTCustomDraw>
TPTCustomItemView::CreateCustomDraw(TPTCustomDrawStage stage, const QStyleOptionViewItem& option,
                                    QPainter* painter)
{
    // The helper starts from the stage's font, the palette's text colour as the font colour and
    // its base colour as the background.
    return std::make_unique<TPTCustomDraw>(stage, option.font, option.palette.color(QPalette::Text),
                                           option.palette.color(QPalette::Base), m_isTree, painter);
}

void TPTCustomItemView::CustomDraw(TPTCustomDraw& helper, const QModelIndex& index)
{
    if (OnCustomDrawStage)
        OnCustomDrawStage(helper, index);
}

TPTCustomDraw* TPTCustomItemView::RunCustomDraw(TPTCustomDrawStage stage, const QModelIndex& index,
                                                const QStyleOptionViewItem& option,
                                                QPainter* painter)
{
    m_customDraw = CreateCustomDraw(stage, option, painter);
    // An override may return no helper; then no handler runs and nullptr is returned.
    if (m_customDraw)
        CustomDraw(*m_customDraw, index);
    return m_customDraw.get();
}

void TPTCustomItemView::paintEvent(QPaintEvent* event)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    RunControlStages(*this, viewport(), option, [&] { QTreeView::paintEvent(event); });
}

void TPTCustomItemView::startDrag(Qt::DropActions supportedActions)
{
    if (OnStartDrag)
        OnStartDrag(supportedActions);
    else
        QTreeView::startDrag(supportedActions);
}
