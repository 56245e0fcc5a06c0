/*
 * Custom draw stages for item views in Qt. A TPTCustomDraw carries the stage and the font, text
 * colour and background a handler picks; Apply copies those into an item's style option and
 * returns CDRF flags. RunControlStages wraps the painting of a whole control with the pre-paint
 * and post-paint stages. The delegate runs the item pre-paint stage on the model's option, applies
 * the handler's changes, has the style draw the item, then runs the item post-paint stage.
 */
#include "CustomDraw.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

TPTCustomDraw::TPTCustomDraw(TPTCustomDrawStage stage, const QFont& controlFont,
                             const QColor& textColor, const QColor& background, bool isTree,
                             QPainter* canvas)
    : m_stage(stage), m_font(controlFont), m_fontColor(textColor), m_brushColor(background),
      m_isTree(isTree), m_canvas(canvas)
{}

void TPTCustomDraw::SetFont(const QFont& font)
{
    m_font = font;
    m_fontChanged = true;
}

void TPTCustomDraw::SetFontColor(const QColor& color)
{
    m_fontColor = color;
    m_fontChanged = true;
}

void TPTCustomDraw::SetBrushColor(const QColor& color)
{
    m_brushColor = color;
    m_brushChanged = true;
}

// Only the item pre-paint stage applies changes, and a skip request wins over all of them. A tree
// answers CDRF_NOTIFYITEMDRAW at pre-paint so that its items get their own stages. The font colour
// is set for both normal and highlighted text, so selected items keep it. With a null option,
// CDRF_NEWFONT is still returned.
int TPTCustomDraw::Apply(QStyleOptionViewItem* option) const
{
    int result = CDRF_DODEFAULT;
    if (m_stage == cdsPrePaint)
        return m_isTree ? CDRF_NOTIFYITEMDRAW : result;
    if (m_stage != cdsItemPrePaint)
        return result;
    if (m_skipDefault)
        return CDRF_SKIPDEFAULT;
    if (m_fontChanged) {
        if (option && option->font != m_font)
            option->font = m_font;
        result |= CDRF_NEWFONT;
        if (option) {
            option->palette.setColor(QPalette::Text, m_fontColor);
            option->palette.setColor(QPalette::HighlightedText, m_fontColor);
        }
    }
    if (m_brushChanged && option)
        option->backgroundBrush = QBrush(m_brushColor);
    return result;
}

void RunControlStages(TPTCustomDrawHost& host, QWidget* viewport,
                      const QStyleOptionViewItem& option, const std::function<void()>& paint)
{
    {
        // Scoped so this painter ends before paint opens its own on the viewport; a paint device
        // can have only one active painter at a time.
        QPainter before(viewport);
        host.RunCustomDraw(cdsPrePaint, {}, option, &before);
    }
    paint();
    QPainter after(viewport);
    host.RunCustomDraw(cdsPostPaint, {}, option, &after);
}

TPTCustomDrawDelegate::TPTCustomDrawDelegate(TPTCustomDrawHost* host, QObject* parent)
    : QStyledItemDelegate(parent), m_host(host)
{}

void TPTCustomDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    // The model's own roles first, then the handler's changes on top (the base paint would
    // put the model's background back).
    QStyleOptionViewItem changed = option;
    initStyleOption(&changed, index);
    // The host may return null, and the item is then drawn unchanged. The post-paint stage gets
    // the option with the handler's changes.
    TPTCustomDraw* before = m_host->RunCustomDraw(cdsItemPrePaint, index, changed, painter);
    if (before && (before->Apply(&changed) & CDRF_SKIPDEFAULT))
        return;
    const QWidget* widget = changed.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &changed, painter, widget);
    m_host->RunCustomDraw(cdsItemPostPaint, index, changed, painter);
}
