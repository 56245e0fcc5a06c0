#pragma once

#include "PTCustomItemView.h"

#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

#include <QMenu>

// Where the header shows the sort arrow.
enum TPTLvHeaderSortDisplayMode { ptlvNone, ptlvLeftAlign, ptlvRightOfText, ptlvRightAlign };

// The posted event type that refreshes the header's drawing (WM_USER + 100).
constexpr int PTM_HEADERFORMAT = 1124;

// Geometry of one header section: the caption's rectangle and the arrow's square.
struct HeaderSortLayout
{
    QRect textRect;
    QRect arrowBox;
    bool showArrow = false;
};

// Lays out a section of `section` (header coordinates) whose caption is captionWidth pixels
// wide. The arrow box is a square half the section's height, vertically centred; the arrow
// shows only on the sort column, only when twice the box is narrower than the column, and
// in left-aligned mode only for columns wider than 15 pixels.
HeaderSortLayout LayoutHeaderSection(TPTLvHeaderSortDisplayMode mode, const QRect& section,
                                     bool rightAligned, int captionWidth, bool sortColumn);

// The header of the list: draws the captions itself unless the mode is ptlvNone, with the
// raised triangle of the sort column (apex down when ascending).
class TPTSortHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit TPTSortHeaderView(QWidget* parent);

    TPTLvHeaderSortDisplayMode mode = ptlvRightOfText;
    int sortColumn = -1;
    bool sortAscending = false;

    void repaintSection(int logicalIndex) { updateSection(logicalIndex); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The base of the shell list: a QTreeView in details form with the sort arrow header, the
// custom-draw helper, colours, and the routing of right clicks, the menu key and Shift+F10
// to the focused item's context menu hook.
//
// Rows added or removed below the last row in view leave the rows shown as they are: the view
// lays its rows out again (the scroll bar changes) without repainting them.
//
// Context menus open at the centre of the focused item's icon when that item is selected,
// else at the first selected item's icon; with nothing selected, PopupMenu opens at the
// given point. Opening raises the popup-suppress flag until the right button is released.
class TPTCustomListView : public TPTCustomItemView
{
    Q_OBJECT
public:
    explicit TPTCustomListView(QWidget* parent = nullptr);
    ~TPTCustomListView() override;

    TPTLvHeaderSortDisplayMode HeaderSortDisplayMode() const { return m_header->mode; }
    void SetHeaderSortDisplayMode(TPTLvHeaderSortDisplayMode mode);
    int SortColumn() const { return m_header->sortColumn; }
    void SetSortColumn(int column);
    bool SortAscending() const { return m_header->sortAscending; }
    void SetSortAscending(bool ascending);
    // Redraws every header section (after columns were rebuilt or moved).
    void RefreshHeaderFormats();

    // May change the point (viewport coordinates) and the menu of the focused item's menu.
    std::function<void(TPTCustomListView* aSender, const QModelIndex& aItem, QPoint& aPos,
                       QMenu*& aMenu)>
        OnItemContextMenu;

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

    bool DragStarted() const { return m_dragStarted; }
    void SetDragStarted(bool started) { m_dragStarted = started; }
    bool PopupSuppressed() const { return m_popupSuppressed; }

    // The centre of an item's icon, in viewport coordinates.
    QPoint IconCenter(const QModelIndex& index) const;

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    void reset() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

protected:
    virtual void ItemMenu(QPoint pos);
    virtual void ContextMenuAt(QPoint pos);
    virtual void DoItemContextMenu(const QModelIndex& item, QPoint& pos, QMenu*& menu);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // What changed since the rows were last laid out: nothing, only rows added or removed
    // below the last row in view, or anything else.
    enum class RowChanges { None, BelowView, Other };
    void noteRowChange(const QModelIndex& parent, int start);
    void noteOtherChange();
    // The row at the bottom edge of the viewport; -1 when the rows end above it.
    int lastRowInView() const;

    TPTSortHeaderView* m_header;
    RowChanges m_rowChanges = RowChanges::Other;
    int m_lastShownRow = -1; // as last painted; -1 while not known
    std::vector<QMetaObject::Connection> m_modelWatch;
    bool m_popupSuppressed = false;
    bool m_dragStarted = false;
    QColor m_color;
};
