#pragma once

#include "ShellTreeData.h"

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <vector>

// One node of the shell tree: its data, text and the state the view asks for.
struct TPTShTreeNode
{
    std::unique_ptr<TPTShTreeData> data;
    TPTShTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TPTShTreeNode>> children;
    QString text;
    bool hasButton = false; // may have children not enumerated yet
    bool populated = false; // children enumerated
    bool ghosted = false;
    std::uint8_t overlay = 0; // OverlayOfAttributes
    bool open = false;        // shows the open image: expanded or selected
    mutable int image = -1;   // computed on first display
    mutable int openImage = -1;
    int row() const;
};

// The nodes of a shell tree. Children are created lazily: a node with an expand button and
// no children asks the tree to populate it when the view wants its rows.
class TPTShellTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TPTShellTreeModel(QObject* parent = nullptr);
    ~TPTShellTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited name goes to Edited; the node keeps its text until the tree renames.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Runs when the view wants the children of an unpopulated node.
    std::function<void(TPTShTreeNode*)> OnPopulate;
    // Runs for each node about to be deleted (its data is freed right after).
    std::function<void(TPTShTreeNode*)> OnDeleteNode;
    // Where a name edited in place goes.
    std::function<void(TPTShTreeNode*, const QString& text)> Edited;

    TPTShTreeNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const TPTShTreeNode* node) const;
    // The top-level nodes hang below this invisible node.
    TPTShTreeNode* top() const { return m_top.get(); }

    TPTShTreeNode* append(TPTShTreeNode* parent, std::unique_ptr<TPTShTreeNode> node);
    void removeChild(TPTShTreeNode* parent, int row);
    void removeChildren(TPTShTreeNode* parent);
    void clear();
    void sortChildren(TPTShTreeNode* parent,
                      const std::function<int(TPTShTreeNode*, TPTShTreeNode*)>& compare);
    void setHasButton(TPTShTreeNode* node, bool hasButton);
    void setText(TPTShTreeNode* node, const QString& text);
    void setOpen(TPTShTreeNode* node, bool open);

private:
    void notifyDeleted(TPTShTreeNode* node);

    std::unique_ptr<TPTShTreeNode> m_top;
};
