#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QPainter;

// Custom drawing of tree and list items: one helper per drawing stage, through which an
// event handler changes an item's font, text colour and background, or skips the default
// drawing. The view keeps the latest helper until the next stage or its destruction.

enum TPTCustomDrawStage {
    cdsOther = 0,
    cdsPrePaint = 1,      // before the control paints
    cdsPostPaint = 2,     // after the control painted
    cdsItemPrePaint = 4,  // before one item
    cdsItemPostPaint = 5, // after one item
};

// Result flags of Apply.
constexpr int CDRF_DODEFAULT = 0x00;
constexpr int CDRF_NEWFONT = 0x02;
constexpr int CDRF_SKIPDEFAULT = 0x04;
constexpr int CDRF_NOTIFYITEMDRAW = 0x20;

class TPTCustomDraw
{
public:
    TPTCustomDraw(TPTCustomDrawStage stage, const QFont& controlFont, const QColor& textColor,
                  const QColor& background, bool isTree, QPainter* canvas = nullptr);
    virtual ~TPTCustomDraw() = default;

    TPTCustomDrawStage Stage() const { return m_stage; }
    // The painter of the stage (for post-paint drawing), nullptr when there is none.
    QPainter* Canvas() const { return m_canvas; }

    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font);
    const QColor& FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor& color);
    bool FontChanged() const { return m_fontChanged; }

    const QColor& BrushColor() const { return m_brushColor; }
    void SetBrushColor(const QColor& color);
    bool BrushChanged() const { return m_brushChanged; }

    bool SkipDefault() const { return m_skipDefault; }
    void SetSkipDefault(bool skip) { m_skipDefault = skip; }

    // Puts the changes into the item's drawing options and returns the CDRF flags: the tree
    // asks for item stages at pre-paint, the list adds nothing there; at item pre-paint,
    // skip-default, or a new font and the changed colours.
    int Apply(QStyleOptionViewItem* option) const;

private:
    TPTCustomDrawStage m_stage;
    QFont m_font;
    QColor m_fontColor;
    bool m_fontChanged = false;
    QColor m_brushColor;
    bool m_brushChanged = false;
    bool m_skipDefault = false;
    bool m_isTree;
    QPainter* m_canvas;
};

// Something that makes and handles the helper of each stage: the two view bases.
class TPTCustomDrawHost
{
public:
    virtual ~TPTCustomDrawHost() = default;
    // Makes the helper of a stage for an item (invalid index for control stages), raises the
    // handlers and keeps it as the current helper.
    virtual TPTCustomDraw* RunCustomDraw(TPTCustomDrawStage stage, const QModelIndex& index,
                                         const QStyleOptionViewItem& option, QPainter* painter) = 0;
};

// Runs a view's whole-view stages around its own painting: the pre-paint stage, `paint`,
// then the post-paint stage, each with a painter on the view's viewport.
void RunControlStages(TPTCustomDrawHost& host, QWidget* viewport,
                      const QStyleOptionViewItem& option, const std::function<void()>& paint);

// The item delegate that runs the item stages around the default drawing.
class TPTCustomDrawDelegate : public QStyledItemDelegate
{
public:
    TPTCustomDrawDelegate(TPTCustomDrawHost* host, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TPTCustomDrawHost* m_host;
};
