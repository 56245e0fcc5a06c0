#pragma once

#include "ShellListData.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

// The rows of a shell list: one TPTShListData per row, owned here, shown in the columns the
// list set up. Texts and icons are asked of the data, which computes them once. Beside the
// rows it keeps a hash of each row's file name, so that a change notification finds the rows
// of a name without visiting every item, and the bytes of the rows' files, so that totals
// need no pass over a large folder.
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

    // Views ask for the index and the flags of every row whenever they lay the rows out, so
    // neither goes through the base's virtual checks.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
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

    // Replaces every row at once; with an order, row i becomes items[order[i]] (a
    // permutation).
    void reset(Items items, const DeleteNotice& notice, const std::vector<int>& order = {});
    // Appends rows at the end.
    void append(Items items);
    // Removes rows (any order, no duplicates).
    void remove(std::vector<int> rows, const DeleteNotice& notice);
    // Reorders the rows: row i becomes the row that was order[i] (a permutation).
    void reorder(const std::vector<int>& order);
    // Repaints one row after its data changed.
    void rowChanged(int row);
    // Gives a row's data a new id, accepted with `attributes`, and repaints the row.
    void replaceId(int row, PItemIDList relIdList, std::uint32_t attributes);

    // The rows of the file-system item named `name` (its raw bytes).
    std::vector<int> rowsNamed(QByteArrayView name) const;
    // The bytes of the rows' files by the snapshots they were listed with (folders and
    // dangling links count 0), and how many rows are no file-system items.
    qint64 fileBytes() const { return m_fileBytes; }
    int foreignRows() const { return m_foreignRows; }

private:
    // Adds a row's item to the totals (sign 1) or takes it out (sign -1); returns the hash of
    // its name.
    std::uint32_t countRow(const TPTShListData& data, int sign);

    Items m_items;
    std::vector<std::uint32_t> m_nameHashes; // one for each row
    qint64 m_fileBytes = 0;
    int m_foreignRows = 0;
    std::vector<Column> m_columns;
};
