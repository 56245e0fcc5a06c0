#pragma once

#include "ShellListData.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

// The rows of a shell list: one TPTShListData per row, owned here, shown in the columns the
// list set up. Texts and icons are asked of the data, which computes them once.
class TPTShellListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString caption;
        int format = 0; // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
    };
    using Items = std::vector<std::unique_ptr<TPTShListData>>;
    // Called for each row about to go, with its data (freed right after).
    using DeleteNotice = std::function<void(int row, TPTShListData* data)>;

    explicit TPTShellListModel(QObject* parent = nullptr);
    ~TPTShellListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited name goes to Edited; the rows stay as they are until the list renames.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Where a name edited in place goes.
    std::function<void(int row, const QString& text)> Edited;

    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return m_columns; }

    TPTShListData* item(int row) const { return m_items.at(std::size_t(row)).get(); }
    const Items& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    // The row of an item's data, -1 when it is not here.
    int rowOf(const TPTShListData* data) const;

    // Replaces every row at once.
    void reset(Items items, const DeleteNotice& notice);
    // Appends rows at the end.
    void append(Items items);
    // Removes rows (any order, no duplicates).
    void remove(std::vector<int> rows, const DeleteNotice& notice);
    // Reorders the rows: row i becomes the row that was order[i] (a permutation).
    void reorder(const std::vector<int>& order);
    // Orders items not yet in a model the same way.
    static void reorderItems(Items& items, const std::vector<int>& order);
    // Repaints one row after its data changed.
    void rowChanged(int row);

private:
    Items m_items;
    std::vector<Column> m_columns;
};
