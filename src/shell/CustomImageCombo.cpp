/*
 * A combo box that keeps its own list of image entries alongside QComboBox's items. AddItem
 * appends to both lists in step, so an entry's Index equals its combo row. The drop-down delegate
 * looks entries up by that row and shifts each one right by Indent times IndentPixels. ClearItems
 * raises the deletion handler for each entry before it empties both lists.
 */
#include "CustomImageCombo.h"

#include "platform/ShellImageList.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Draws the drop-down's entries moved right by their indent level.
class IndentDelegate : public QStyledItemDelegate
{
public:
    explicit IndentDelegate(TPTCustomImageCombo* combo) : QStyledItemDelegate(combo), m_combo(combo)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        // Rows without an entry, added through QComboBox directly, draw unshifted. The selection
        // is filled over the whole row first, so the highlight also covers the indent gap; with
        // indent 2 and 12 pixels, the content moves 24 pixels right.
        if (const TPTImageComboItem* item = m_combo->Item(index.row())) {
            if (option.state & QStyle::State_Selected)
                painter->fillRect(option.rect, option.palette.highlight());
            indented.rect.adjust(item->Indent * m_combo->IndentPixels(), 0, 0, 0);
        }
        QStyledItemDelegate::paint(painter, indented, index);
    }

private:
    TPTCustomImageCombo* m_combo;
};
} // namespace

TPTCustomImageCombo::TPTCustomImageCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
    connect(this, &QComboBox::activated, this, [this] {
        if (OnSelEndOk)
            OnSelEndOk(this);
    });
}

TPTCustomImageCombo::~TPTCustomImageCombo()
{
    // Cleared so that no deletion handler is reached once teardown has begun.
    OnDeleteItem = nullptr;
}

void TPTCustomImageCombo::SetIndentPixels(int pixels)
{
    m_indentPixels = pixels;
    view()->viewport()->update();
}

TPTImageComboItem* TPTCustomImageCombo::AddItem(const QString& caption, int imageIndex, int indent)
{
    auto item = std::make_unique<TPTImageComboItem>();
    item->Combo = this;
    item->Caption = caption;
    item->ImageIndex = imageIndex;
    item->Indent = indent;
    item->Index = int(m_items.size());
    m_items.push_back(std::move(item));
    const QIcon icon = m_images ? m_images->icon(imageIndex) : QIcon();
    addItem(icon, caption);
    return m_items.back().get();
}

TPTImageComboItem* TPTCustomImageCombo::Item(int index) const
{
    if (index < 0 || std::size_t(index) >= m_items.size())
        return nullptr;
    return m_items[std::size_t(index)].get();
}

void TPTCustomImageCombo::ClearItems()
{
    for (auto& item : m_items)
        DeleteItem(item.get());
    m_items.clear();
    clear();
}

void TPTCustomImageCombo::DeleteItem(TPTImageComboItem* item)
{
    if (OnDeleteItem)
        OnDeleteItem(this, item);
}
