/*
 * Holds a shell list's rows as owned TPTShListData and serves them to Qt views as a flat table
 * whose columns come from setColumns. Each change also updates side data through countRow: one
 * name hash per row, the byte sum of file rows, and the count of non-file rows. reset, append,
 * remove, reorder and replaceId update items, hashes and totals together. They wrap each change in
 * the matching begin/end or layout signals, so views and persistent indexes follow it. rowsNamed
 * uses the hashes as a filter and decodes only the rows whose hash matches.
 */
#include "ShellListModel.h"

#include "ShellControlUtils.h"

#include "platform/ItemId.h"
#include "platform/ShellFolder.h"
#include "platform/ShellImageList.h"
#include "platform/ShellTypes.h"

#include <QBrush>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include <algorithm>

namespace {
// Hashes the raw name bytes; countRow and rowsNamed both go through here, so stored and wanted
// hashes agree.
std::uint32_t nameHash(QByteArrayView name)
{
    return std::uint32_t(qHash(name));
}

// Puts `values` in the order `order` gives: entry i becomes the one that was at order[i].
template <typename T> void permute(std::vector<T>& values, const std::vector<int>& order)
{
    // Example: order {2,0,1} on {a,b,c} gives {c,a,b}; each source entry is moved out, so order
    // must name every row exactly once.
    std::vector<T> ordered;
    ordered.reserve(values.size());
    for (int row : order)
        ordered.push_back(std::move(values[std::size_t(row)]));
    values = std::move(ordered);
}
} // namespace

TPTShellListModel::TPTShellListModel(QObject* parent) : QAbstractTableModel(parent) {}

TPTShellListModel::~TPTShellListModel() = default;

QModelIndex TPTShellListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= count() ||
        std::size_t(column) >= m_columns.size())
        return {};
    return createIndex(row, column);
}

int TPTShellListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int TPTShellListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

static Qt::Alignment alignmentOf(int format)
{
    if (format == LVCFMT_RIGHT)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (format == LVCFMT_CENTER)
        return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant TPTShellListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    TPTShListData* data = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? data->DisplayName() : data->ColumnText(index.column());
    case Qt::EditRole:
        return index.column() == 0 ? data->DisplayName() : QVariant();
    case Qt::DecorationRole:
        if (index.column() == 0)
            return ShellImageList::instance().icon(data->IconIndex(),
                                                   OverlayOfAttributes(data->AcceptedAttributes()));
        return {};
    case Qt::TextAlignmentRole:
        // Column 0 keeps the view's default alignment; the other columns follow their header's
        // format.
        if (index.column() > 0 && std::size_t(index.column()) < m_columns.size())
            return QVariant::fromValue(alignmentOf(m_columns[std::size_t(index.column())].format));
        return {};
    case Qt::ForegroundRole:
        // Hidden items are shown dimmed, like items marked for cutting.
        if (data->AcceptedAttributes() & SFGAO::GHOSTED)
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TPTShellListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Views ask for the flags of every row they touch, so this must not reach the disk; the
    // list checks whether the item can be renamed before it opens the editor.
    if (index.column() == 0 && Edited)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TPTShellListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only column 0 names are accepted, and only while Edited is set; true means the text was
    // passed on, not that the row changed.
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || !Edited)
        return false;
    Edited(index.row(), value.toString());
    return true;
}

QVariant TPTShellListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || std::size_t(section) >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[std::size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(m_columns[std::size_t(section)].format));
    return {};
}

void TPTShellListModel::setColumns(std::vector<Column> columns)
{
    const int old = int(m_columns.size());
    const int now = int(columns.size());
    // The column count changes first inside its own begin/end pair, with placeholder entries, so
    // views see the new size; the real captions and formats arrive afterwards with
    // headerDataChanged.
    if (now < old) {
        beginRemoveColumns({}, now, old - 1);
        m_columns.resize(std::size_t(now));
        endRemoveColumns();
    } else if (now > old) {
        beginInsertColumns({}, old, now - 1);
        m_columns.resize(std::size_t(now));
        endInsertColumns();
    }
    m_columns = std::move(columns);
    if (now > 0)
        emit headerDataChanged(Qt::Horizontal, 0, now - 1);
}

int TPTShellListModel::rowOf(const TPTShListData* data) const
{
    for (std::size_t row = 0; row < m_items.size(); ++row)
        if (m_items[row].get() == data)
            return int(row);
    return -1;
}

void TPTShellListModel::reset(Items items, const DeleteNotice& notice,
                              const std::vector<int>& order)
{
    beginResetModel();
    // Each old row is announced before m_items is reassigned, because the assignment frees the old
    // data.
    if (notice)
        for (std::size_t row = 0; row < m_items.size(); ++row)
            notice(int(row), m_items[row].get());
    m_items = std::move(items);
    m_nameHashes.clear();
    m_nameHashes.reserve(m_items.size());
    m_fileBytes = 0;
    m_foreignRows = 0;
    // Counted in the order the items were made, which is the order of their memory, and
    // ordered after.
    for (const auto& item : m_items)
        m_nameHashes.push_back(countRow(*item, 1));
    // Hashes are counted before sorting and permuted with the same order as the items, so each
    // row's hash stays at its row's index.
    if (!order.empty()) {
        permute(m_items, order);
        permute(m_nameHashes, order);
    }
    endResetModel();
}

void TPTShellListModel::append(Items items)
{
    if (items.empty())
        return;
    // New rows take indexes from the current count upward; each item's hash is pushed before the
    // item is moved in.
    beginInsertRows({}, count(), count() + int(items.size()) - 1);
    for (auto& item : items) {
        m_nameHashes.push_back(countRow(*item, 1));
        m_items.push_back(std::move(item));
    }
    endInsertRows();
}

void TPTShellListModel::remove(std::vector<int> rows, const DeleteNotice& notice)
{
    // Sorting lets runs of neighbouring rows be found, and removing the highest run first keeps
    // the numbers of lower rows valid. Example: rows {7,2,3} remove 7 first, then 2 to 3 with one
    // pair of signals.
    std::sort(rows.begin(), rows.end());
    // From the end, one contiguous run at a time.
    std::size_t end = rows.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        const int first = rows[start];
        const int last = rows[end - 1];
        beginRemoveRows({}, first, last);
        for (int row = first; row <= last; ++row) {
            // Each row is announced and taken out of the totals while its data still exists; the
            // erase below frees it.
            if (notice)
                notice(row, item(row));
            countRow(*item(row), -1);
        }
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
        m_nameHashes.erase(m_nameHashes.begin() + first, m_nameHashes.begin() + last + 1);
        endRemoveRows();
        end = start;
    }
}

void TPTShellListModel::reorder(const std::vector<int>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are read before the rows move, so their old rows can be mapped to new
    // ones.
    const QModelIndexList persistent = persistentIndexList();
    permute(m_items, order);
    permute(m_nameHashes, order);
    if (!persistent.isEmpty()) {
        // newRows inverts order: with order {2,0,1}, old row 2 goes to 0, old row 0 goes to 1, and
        // old row 1 goes to 2.
        std::vector<int> newRows(order.size());
        for (std::size_t row = 0; row < order.size(); ++row)
            newRows[std::size_t(order[row])] = int(row);
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& index : persistent)
            moved.append(this->index(newRows[std::size_t(index.row())], index.column()));
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TPTShellListModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TPTShellListModel::replaceId(int row, PItemIDList relIdList, std::uint32_t attributes)
{
    TPTShListData* data = item(row);
    // The old id leaves the totals before the data takes the new one; the new id is then counted
    // and its hash stored.
    countRow(*data, -1);
    data->SetRelIdList(relIdList);
    data->SetAcceptedAttributes(attributes);
    m_nameHashes[std::size_t(row)] = countRow(*data, 1);
    rowChanged(row);
}

std::uint32_t TPTShellListModel::countRow(const TPTShListData& data, int sign)
{
    ItemIdView view;
    // Rows that do not decode as file items count as foreign and get hash 0; rowsNamed still
    // rejects them because it checks the kind after a hash match.
    if (!DecodeItemId(data.RelIdList(), view) || view.kind != ItemKind::File) {
        m_foreignRows += sign;
        return 0;
    }
    // A dangling link has no size of its own; folders are no files.
    if (!view.stat.isFolder() && !(view.stat.flags & FileStat::Dangling))
        m_fileBytes += sign * qint64(view.stat.size);
    return nameHash(view.name);
}

std::vector<int> TPTShellListModel::rowsNamed(QByteArrayView name) const
{
    const std::uint32_t wanted = nameHash(name);
    std::vector<int> rows;
    // Hashes can collide, so every matching row is decoded and its name compared byte for byte.
    for (std::size_t row = 0; row < m_nameHashes.size(); ++row) {
        if (m_nameHashes[row] != wanted)
            continue;
        ItemIdView view;
        if (DecodeItemId(m_items[row]->RelIdList(), view) && view.kind == ItemKind::File &&
            view.name == name)
            rows.push_back(int(row));
    }
    return rows;
}
