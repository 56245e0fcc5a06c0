/*
 * A list view on the custom item view, with a header that paints its own sort arrows and a tracker
 * that spares full repaints when rows change only below the visible part. noteRowChange classes
 * row inserts and removals against the last row seen at the latest paint, and doItemsLayout reads
 * and resets that class. Context menus go through ItemMenu, which places the menu at the icon of
 * the focused or first selected row and lets a handler replace it.
 */
#include "PTCustomListView.h"

#include "PTCustomTreeView.h"
#include "UPTShellUtils.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>

// Places the caption and the arrow box inside a section. For section (0,0,100,20) the text spans x
// 6..93, the arrow side is 10 and its top is 5. Right-aligned, the box spans x 84..93 and the sort
// column's text ends at 79; left-aligned, the box spans 6..15 and the text starts at 21.
HeaderSortLayout LayoutHeaderSection(TPTLvHeaderSortDisplayMode mode, const QRect& section,
                                     bool rightAligned, int captionWidth, bool sortColumn)
{
    HeaderSortLayout layout;
    const QRect inner = section.adjusted(2, 2, -2, -2);
    layout.textRect = inner.adjusted(4, 0, -4, 0);
    const int side = section.height() / 2;
    const int top = section.top() + (section.height() - side) / 2;
    const QRect atRight(layout.textRect.right() - side + 1, top, side, side);
    bool placed = false;
    switch (mode) {
    case ptlvNone:
        break;
    case ptlvLeftAlign:
        if (sortColumn && section.width() > 15) {
            layout.arrowBox = QRect(layout.textRect.left(), top, side, side);
            layout.textRect.setLeft(layout.arrowBox.right() + 1 + 5);
            placed = true;
        }
        break;
    case ptlvRightOfText:
        if (!rightAligned) {
            // The arrow sits 5 pixels after the caption, whose width is capped at the text width,
            // and the text rect stays whole; a 30-pixel caption puts the box at x 41.
            const int end =
                layout.textRect.left() + std::min(captionWidth, layout.textRect.width());
            layout.arrowBox = QRect(end + 5, top, side, side);
            placed = true;
        } else if (sortColumn) {
            layout.arrowBox = atRight;
            layout.textRect.setRight(atRight.left() - 1 - 4);
            placed = true;
        }
        break;
    case ptlvRightAlign:
        // The box is placed for every column, but only the sort column gives up text room to it.
        layout.arrowBox = atRight;
        if (sortColumn)
            layout.textRect.setRight(atRight.left() - 1 - 4);
        placed = true;
        break;
    }
    // There is no arrow unless the section is wider than two arrow sides; a section 20 pixels high
    // needs a width above 20.
    layout.showArrow = placed && sortColumn && 2 * side < section.width();
    return layout;
}

TPTSortHeaderView::TPTSortHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(false);
}

void TPTSortHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (mode == ptlvNone) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    const QPalette colours = palette();
    painter->fillRect(rect.adjusted(2, 2, -2, -2), colours.button());
    const QString caption =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // An unset alignment role reads as 0, which draws the caption left-aligned.
    const int alignment =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt()
                : 0;
    const Qt::Alignment horizontal = Qt::Alignment(alignment) & Qt::AlignHorizontal_Mask;
    const bool rightAligned = horizontal & Qt::AlignRight;
    const bool isSortColumn = logicalIndex == sortColumn;
    const QFontMetrics metrics(font());
    const HeaderSortLayout layout = LayoutHeaderSection(
        mode, rect, rightAligned, metrics.horizontalAdvance(caption), isSortColumn);
    painter->setPen(colours.color(QPalette::ButtonText));
    painter->drawText(layout.textRect,
                      int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter |
                          Qt::TextSingleLine,
                      metrics.elidedText(caption, Qt::ElideRight, layout.textRect.width()));
    if (layout.showArrow) {
        const QRect box = layout.arrowBox;
        painter->fillRect(box, colours.button());
        // Ascending puts the flat edge on top and the apex at the bottom; descending flips both.
        const QPoint left(box.left(), sortAscending ? box.top() : box.bottom());
        const QPoint right(box.right(), sortAscending ? box.top() : box.bottom());
        const QPoint apex(box.center().x(), sortAscending ? box.bottom() : box.top());
        // A raised outline: shadow on the edges facing up and left, light on the others.
        const QColor shadow = colours.color(QPalette::Dark);
        const QColor light = colours.color(QPalette::Light);
        painter->setPen(shadow);
        painter->drawLine(left, apex);
        painter->setPen(sortAscending ? shadow : light);
        painter->drawLine(left, right);
        painter->setPen(light);
        painter->drawLine(apex, right);
    }
    painter->restore();
}

TPTCustomListView::TPTCustomListView(QWidget* parent)
    : TPTCustomItemView(parent, false), m_header(new TPTSortHeaderView(this))
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_header, &QHeaderView::sectionMoved, this, &TPTCustomListView::RefreshHeaderFormats);
    connect(m_header, &QHeaderView::sectionResized, this, &TPTCustomListView::RefreshHeaderFormats);
    connect(this, &QAbstractItemView::iconSizeChanged, this, &TPTCustomListView::noteOtherChange);
    // Posted so that the first header refresh runs from the event loop, after the constructor has
    // returned.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(PTM_HEADERFORMAT)));
}

TPTCustomListView::~TPTCustomListView() = default;

void TPTCustomListView::SetHeaderSortDisplayMode(TPTLvHeaderSortDisplayMode mode)
{
    // Arrows need common controls above 4.69, which this platform always answers.
    m_header->mode = ComCtlVersionMS > 0x00040045 ? mode : ptlvNone;
    RefreshHeaderFormats();
}

void TPTCustomListView::SetSortColumn(int column)
{
    // Both the old and the new sort sections repaint, so the arrow leaves one and appears on the
    // other; a negative column means none.
    const int old = m_header->sortColumn;
    m_header->sortColumn = column;
    if (old >= 0)
        m_header->repaintSection(old);
    if (column >= 0)
        m_header->repaintSection(column);
}

void TPTCustomListView::SetSortAscending(bool ascending)
{
    m_header->sortAscending = ascending;
    if (m_header->sortColumn >= 0)
        m_header->repaintSection(m_header->sortColumn);
}

void TPTCustomListView::RefreshHeaderFormats()
{
    m_header->viewport()->update();
}

void TPTCustomListView::SetColor(const QColor& color)
{
    m_color = color;
    QPalette colours = palette();
    // An invalid colour restores the style's standard base colour.
    colours.setColor(QPalette::Base,
                     color.isValid() ? color : style()->standardPalette().color(QPalette::Base));
    setPalette(colours);
}

QPoint TPTCustomListView::IconCenter(const QModelIndex& index) const
{
    // Rebuilds the item layout the style uses for column 0 to find where the icon is drawn; an
    // invalid icon size falls back to the style's small-icon size.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index.siblingAtColumn(0));
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = iconSize().isValid()
                                ? iconSize()
                                : QSize(style()->pixelMetric(QStyle::PM_SmallIconSize),
                                        style()->pixelMetric(QStyle::PM_SmallIconSize));
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this).center();
}

void TPTCustomListView::DoItemContextMenu(const QModelIndex& item, QPoint& pos, QMenu*& menu)
{
    // The handler may change both the position and the menu, including setting the menu to
    // nullptr, in which case nothing shows.
    if (OnItemContextMenu)
        OnItemContextMenu(this, item, pos, menu);
}

void TPTCustomListView::ContextMenuAt(QPoint pos)
{
    QMenu* menu = PopupMenu();
    DoItemContextMenu(currentIndex(), pos, menu);
    // Set even when no menu shows. It keeps non-mouse context-menu events from opening another
    // menu until a right button is released.
    m_popupSuppressed = true;
    if (menu)
        menu->popup(viewport()->mapToGlobal(pos));
}

void TPTCustomListView::ItemMenu(QPoint pos)
{
    const QModelIndex focused = currentIndex();
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // With a focus and a selection, the menu goes to the icon of the focused row if it is
    // selected, otherwise of the first selected row. Otherwise the view's own popup menu shows at
    // pos, which is the viewport's top left for keyboard requests.
    if (focused.isValid() && !selected.isEmpty()) {
        const bool focusedSelected =
            selectionModel()->isRowSelected(focused.row(), focused.parent());
        ContextMenuAt(IconCenter(focusedSelected ? focused : selected.first()));
        return;
    }
    if (PopupMenu())
        PopupMenu()->popup(viewport()->mapToGlobal(pos));
}

bool TPTCustomListView::event(QEvent* event)
{
    if (event->type() == QEvent::Type(PTM_HEADERFORMAT)) {
        RefreshHeaderFormats();
        return true;
    }
    // Font and style changes can move every row, so they count as other changes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        noteOtherChange();
    return QTreeView::event(event);
}

void TPTCustomListView::setModel(QAbstractItemModel* model)
{
    // The previous model's watchers are dropped first, so its signals no longer reach this view.
    for (const QMetaObject::Connection& connection : m_modelWatch)
        disconnect(connection);
    m_modelWatch.clear();
    noteOtherChange();
    TPTCustomItemView::setModel(model);
    if (!model)
        return;
    // The changes the view has no handler of its own for.
    const auto other = [this] {
        noteOtherChange();
    };
    m_modelWatch = {connect(model, &QAbstractItemModel::layoutChanged, this, other),
                    connect(model, &QAbstractItemModel::rowsMoved, this, other),
                    connect(model, &QAbstractItemModel::columnsInserted, this, other),
                    connect(model, &QAbstractItemModel::columnsRemoved, this, other),
                    connect(model, &QAbstractItemModel::columnsMoved, this, other)};
}

void TPTCustomListView::noteRowChange(const QModelIndex& parent, int start)
{
    // Only top-level rows starting past the row last seen at paint count as below view, and only
    // while no other change is pending. With 40 last seen, a row inserted at 100 gives BelowView
    // and one at 10 gives Other.
    const bool belowView = !parent.isValid() && m_lastShownRow >= 0 && start > m_lastShownRow;
    if (belowView && m_rowChanges != RowChanges::Other)
        m_rowChanges = RowChanges::BelowView;
    else
        noteOtherChange();
}

void TPTCustomListView::noteOtherChange()
{
    m_rowChanges = RowChanges::Other;
    // With no row recorded, every later row change counts as other until a paint records one.
    m_lastShownRow = -1;
}

int TPTCustomListView::lastRowInView() const
{
    // The row under the viewport's bottom-left pixel. It is -1 when that pixel shows no row, as
    // when the list is shorter than the viewport, or when it shows a child row, so such a list
    // always lays out in full.
    const QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
    return last.isValid() && !last.parent().isValid() ? last.row() : -1;
}

void TPTCustomListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // Classed before the base handles the rows; doItemsLayout reads the class later.
    noteRowChange(parent, start);
    TPTCustomItemView::rowsInserted(parent, start, end);
}

void TPTCustomListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    noteRowChange(parent, start);
    TPTCustomItemView::rowsAboutToBeRemoved(parent, start, end);
}

void TPTCustomListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles)
{
    // While a layout is pending the tree view leaves the repaint of changed rows to it.
    if (m_rowChanges != RowChanges::None)
        noteOtherChange();
    TPTCustomItemView::dataChanged(topLeft, bottomRight, roles);
}

void TPTCustomListView::reset()
{
    noteOtherChange();
    TPTCustomItemView::reset();
}

void TPTCustomListView::doItemsLayout()
{
    // The class is cleared on every layout, so each layout sees only the changes since the one
    // before it.
    const bool belowView = m_rowChanges == RowChanges::BelowView;
    m_rowChanges = RowChanges::None;
    if (!belowView) {
        m_lastShownRow = -1;
        TPTCustomItemView::doItemsLayout();
        return;
    }
    // The base repaints the whole viewport after every layout; in a large folder that costs
    // more than the layout itself. The rows in view have not changed, so its repaint is held
    // back for the layout alone (and the previous state restored, which may be disabled by an
    // ancestor); what the layout does move, the viewport's size or the scroll position, is
    // repainted in full.
    QWidget* port = viewport();
    const QSize size = port->size();
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const bool updatesDisabled = port->testAttribute(Qt::WA_UpdatesDisabled);
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    TPTCustomItemView::doItemsLayout();
    port->setAttribute(Qt::WA_UpdatesDisabled, updatesDisabled);
    // A changed size or scroll position also drops the recorded row, since other rows are now in
    // view.
    if (port->size() != size ||
        scrolled != QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())) {
        m_lastShownRow = -1;
        port->update();
    }
}

void TPTCustomListView::paintEvent(QPaintEvent* event)
{
    TPTCustomItemView::paintEvent(event);
    // Recorded after painting, so that it matches the rows on screen.
    m_lastShownRow = lastRowInView();
}

void TPTCustomListView::resizeEvent(QResizeEvent* event)
{
    // A resize or a scroll changes the rows in view, so the recorded row no longer holds.
    m_lastShownRow = -1;
    TPTCustomItemView::resizeEvent(event);
}

void TPTCustomListView::scrollContentsBy(int dx, int dy)
{
    m_lastShownRow = -1;
    TPTCustomItemView::scrollContentsBy(dx, dy);
}

void TPTCustomListView::keyPressEvent(QKeyEvent* event)
{
    // When IsContextMenuKey accepts the key, the event is accepted and kept from the base, and the
    // menu goes to the focused or selected row's icon.
    if (IsContextMenuKey(*event)) {
        event->accept();
        ItemMenu(QPoint(0, 0));
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TPTCustomListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // Mouse requests always open a menu at the click. Other requests open one only while the
    // suppression is off and both a current row and a selection exist.
    if (event->reason() == QContextMenuEvent::Mouse) {
        ItemMenu(event->pos()); // mouse menus arrive through the viewport
        return;
    }
    const bool hasSelection = selectionModel() && selectionModel()->hasSelection();
    if (!m_popupSuppressed && hasSelection && currentIndex().isValid())
        ItemMenu(QPoint(0, 0));
}

void TPTCustomListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    // A right-button release ends the suppression that ContextMenuAt set.
    if (event->button() == Qt::RightButton)
        m_popupSuppressed = false;
}

void TPTCustomListView::startDrag(Qt::DropActions supportedActions)
{
    // m_dragStarted is set only for the span of the base's drag handling.
    m_dragStarted = true;
    TPTCustomItemView::startDrag(supportedActions);
    // The drag has ended: menus of later right clicks show again.
    m_dragStarted = false;
}
