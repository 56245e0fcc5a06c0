/*
 * Exposes an owned tree of nodes as a single-column Qt model. Each index carries its node as the
 * internal pointer, and the invisible top node stands for the invalid root index. Children appear
 * lazily: a node with a button that is not yet populated reports children, and fetchMore hands it
 * to OnPopulate. The tree changes only through append, removeChild, removeChildren, clear,
 * sortChildren and the set methods. Each wraps its change in the matching model signals. Before
 * any node is freed, OnDeleteNode is called for it and for each node below it.
 */
#include "ShellTreeModel.h"

#include "UPTShellUtils.h"

#include "platform/ShellImageList.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

int TPTShTreeNode::row() const
{
    // The top node has no parent and reports row 0.
    if (!parent)
        return 0;
    const auto& siblings = parent->children;
    // This is a linear search through the siblings, so indexOf and parent cost one scan of the
    // parent's children. It returns -1 only for a node not in its parent's list.
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

TPTShellTreeModel::TPTShellTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_top(std::make_unique<TPTShTreeNode>())
{
    // Marked populated, so whether the invisible root has children depends only on its child list.
    m_top->populated = true;
}

TPTShellTreeModel::~TPTShellTreeModel() = default;

TPTShTreeNode* TPTShellTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index yields the top node rather than nullptr, so callers that need a real node
    // must test isValid themselves.
    return index.isValid() ? static_cast<TPTShTreeNode*>(index.internalPointer()) : m_top.get();
}

QModelIndex TPTShellTreeModel::indexOf(const TPTShTreeNode* node) const
{
    // Both nullptr and the top node map to the invalid index, which Qt uses for the root.
    if (!node || node == m_top.get())
        return {};
    return createIndex(node->row(), 0, const_cast<TPTShTreeNode*>(node));
}

QModelIndex TPTShellTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    TPTShTreeNode* node = nodeOf(parent);
    // Only column 0 exists. Rows outside the child list give an invalid index.
    if (column != 0 || row < 0 || std::size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex TPTShellTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // For a top-level node the parent is m_top, which maps back to the invalid index.
    return indexOf(nodeOf(child)->parent);
}

int TPTShellTreeModel::rowCount(const QModelIndex& parent) const
{
    return int(nodeOf(parent)->children.size());
}

int TPTShellTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TPTShellTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    TPTShTreeNode* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->text;
    case Qt::DecorationRole: {
        // This is a reference into the mutable cache, so the value computed here is stored on the
        // node. The open state picks the cache and the icon flag.
        int& image = node->open ? node->openImage : node->image;
        // -1 means not computed. A node without data shows image 0. GetIconIndex also gives 0 on
        // failure, and that 0 is cached like a real index.
        if (image < 0)
            image = node->data ? GetIconIndex(node->data->AbsIdList(),
                                              SHGFI::SMALLICON | (node->open ? SHGFI::OPENICON : 0))
                               : 0;
        return ShellImageList::instance().icon(image, node->overlay);
    }
    case Qt::ForegroundRole:
        // Ghosted nodes are painted in the palette's disabled text colour.
        if (node->ghosted)
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TPTShellTreeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // Views ask for the flags at every paint, so this must not ask the folder; the tree
    // checks whether the node can be renamed before it opens the editor.
    if (index.isValid() && Edited)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TPTShellTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !Edited)
        return false;
    // The node's text is left unchanged here. True is returned once Edited has run, whether or not
    // the rename succeeds.
    Edited(nodeOf(index), value.toString());
    return true;
}

bool TPTShellTreeModel::hasChildren(const QModelIndex& parent) const
{
    const TPTShTreeNode* node = nodeOf(parent);
    // A node with a button that is not yet populated shows an expander before any child exists.
    return !node->children.empty() || (node->hasButton && !node->populated);
}

bool TPTShellTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const TPTShTreeNode* node = nodeOf(parent);
    // The invalid parent, meaning the top node, is never fetched.
    return parent.isValid() && node->hasButton && !node->populated;
}

void TPTShellTreeModel::fetchMore(const QModelIndex& parent)
{
    // Without an OnPopulate handler nothing is fetched.
    if (canFetchMore(parent) && OnPopulate)
        OnPopulate(nodeOf(parent));
}

TPTShTreeNode* TPTShellTreeModel::append(TPTShTreeNode* parent, std::unique_ptr<TPTShTreeNode> node)
{
    // The parent link is set before the insert signals, so indexOf works for views reacting to
    // them.
    node->parent = parent;
    const int row = int(parent->children.size());
    // A new node always goes to the end. For example, with three children it becomes row 3.
    beginInsertRows(indexOf(parent), row, row);
    parent->children.push_back(std::move(node));
    endInsertRows();
    // The returned pointer stays owned by the parent's child list.
    return parent->children.back().get();
}

void TPTShellTreeModel::notifyDeleted(TPTShTreeNode* node)
{
    // Post-order: every child is reported before its parent.
    for (auto& child : node->children)
        notifyDeleted(child.get());
    if (OnDeleteNode)
        OnDeleteNode(node);
}

void TPTShellTreeModel::removeChild(TPTShTreeNode* parent, int row)
{
    beginRemoveRows(indexOf(parent), row, row);
    // The handler is called before the erase, so the node and its data are still alive while it
    // runs.
    notifyDeleted(parent->children[std::size_t(row)].get());
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
}

void TPTShellTreeModel::removeChildren(TPTShTreeNode* parent)
{
    // Returns early because beginRemoveRows needs a last row of at least the first. With no
    // children that would be 0 to -1.
    if (parent->children.empty())
        return;
    beginRemoveRows(indexOf(parent), 0, int(parent->children.size()) - 1);
    for (auto& child : parent->children)
        notifyDeleted(child.get());
    parent->children.clear();
    endRemoveRows();
}

void TPTShellTreeModel::clear()
{
    // A full reset is used rather than a row removal, so views drop all their state.
    beginResetModel();
    for (auto& child : m_top->children)
        notifyDeleted(child.get());
    m_top->children.clear();
    endResetModel();
}

void TPTShellTreeModel::sortChildren(
    TPTShTreeNode* parent, const std::function<int(TPTShTreeNode*, TPTShTreeNode*)>& compare)
{
    const QModelIndex parentIndex = indexOf(parent);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)},
                                QAbstractItemModel::VerticalSortHint);
    // Every persistent index in the model is captured together with its node, and each is
    // recomputed from its node after the sort. For example, if A and B at rows 0 and 1 swap, an
    // index held on A moves to row 1. Indexes outside this parent map back to their own rows.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<TPTShTreeNode*> nodes;
    for (const QModelIndex& index : persistent)
        nodes.push_back(nodeOf(index));
    // The sort is stable, so nodes that compare equal keep their order. A negative compare result
    // puts the first node before the second.
    std::stable_sort(parent->children.begin(), parent->children.end(),
                     [&](const auto& a, const auto& b) { return compare(a.get(), b.get()) < 0; });
    QModelIndexList moved;
    for (TPTShTreeNode* node : nodes)
        moved.append(indexOf(node));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
}

void TPTShellTreeModel::setHasButton(TPTShTreeNode* node, bool hasButton)
{
    // No change means no signal.
    if (node->hasButton == hasButton)
        return;
    node->hasButton = hasButton;
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index);
}

void TPTShellTreeModel::setText(TPTShTreeNode* node, const QString& text)
{
    // The signal is emitted even when the text is unchanged.
    node->text = text;
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index);
}

void TPTShellTreeModel::setOpen(TPTShTreeNode* node, bool open)
{
    if (node->open == open)
        return;
    node->open = open;
    const QModelIndex index = indexOf(node);
    // Only the decoration role is announced, because the open state picks which image is shown.
    emit dataChanged(index, index, {Qt::DecorationRole});
}
