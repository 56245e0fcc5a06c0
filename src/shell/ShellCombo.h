#pragma once

#include "CustomImageCombo.h"
#include "ShellLocator.h"

#include <memory>

class ShellFolder;
class TPTCustomShellList;
class TPTCustomShellTree;
class TPTIdListArray;
class TPTShTreeData;

// The data of one shell-combo entry: the folder holding it and its lists.
class TPTShComboData
{
public:
    TPTShComboData(std::shared_ptr<ShellFolder> parentFolder, PCItemIDList parentAbsIdList,
                   PCItemIDList relIdList);
    ~TPTShComboData();
    TPTShComboData(const TPTShComboData&) = delete;
    TPTShComboData& operator=(const TPTShComboData&) = delete;

    ShellFolder* ParentShellFolder() const { return m_parentFolder.get(); }
    PCItemIDList RelIdList() const { return m_relIdList; }
    PCItemIDList AbsIdList() const { return m_absIdList; }

private:
    std::shared_ptr<ShellFolder> m_parentFolder;
    PItemIDList m_parentAbsIdList;
    PItemIDList m_relIdList;
    PItemIDList m_absIdList;
};

// Options of the shell combo.
enum TPTShellComboOption : quint8 {
    ptscoAutofill = 1 << 0,
    ptscoNonFilesystemAncestors = 1 << 1,
};
using TPTShellComboOptions = quint8;

// Where the current folder lies: the desktop, its folders, the drives below Computer and the
// chain of folders down to the current one, each indented by its depth. Choosing an entry
// moves the linked tree or list there.
class TPTCustomShellCombo : public TPTCustomImageCombo
{
    Q_OBJECT
public:
    explicit TPTCustomShellCombo(QWidget* parent = nullptr);
    ~TPTCustomShellCombo() override;

    TPTShellLocator& CurrentFolder() { return m_currentFolder; }
    TPTShellComboOptions Options() const { return m_options; }
    void SetOptions(TPTShellComboOptions options) { m_options = options; }

    void FillCombo();
    void GoUp(int levels);
    void SyncToNode(TPTShTreeData* node);
    void FlushPending(bool runLinked);
    TPTShComboData* DataOf(int index) const;

    // At most one of the two is linked; linking one while the other is set is ignored.
    TPTCustomShellTree* ShellTree() const { return m_tree; }
    void SetShellTree(TPTCustomShellTree* tree);
    TPTCustomShellList* ShellList() const { return m_list; }
    void SetShellList(TPTCustomShellList* list);

    std::function<void(TPTCustomShellCombo*)> OnEnter;

protected:
    virtual bool DoAddItem(ShellFolder* folder, PCItemIDList parentAbsIdList,
                           std::uint32_t attributes, PCItemIDList relIdList);
    virtual void FolderChanged();
    void AddLevel(const std::shared_ptr<ShellFolder>& folder, PCItemIDList parentAbsIdList,
                  TPTIdListArray& target, int level);
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddPathChain(const std::shared_ptr<ShellFolder>& folder, PCItemIDList matchedAbsIdList,
                      PCItemIDList matchedRelIdList, TPTIdListArray& target, int level);
    TPTImageComboItem* addEntry(const QString& caption, PCItemIDList absIdList, bool open,
                                int indent, std::uint32_t attributes,
                                std::shared_ptr<ShellFolder> folder, PCItemIDList parentAbs,
                                PCItemIDList relIdList);

    int m_changeCount = 0;
    TPTCustomShellTree* m_tree = nullptr;
    TPTCustomShellList* m_list = nullptr;
    TPTShellLocator m_currentFolder;
    TPTShellComboOptions m_options = ptscoAutofill | ptscoNonFilesystemAncestors;
    int m_selected = -1; // the entry chosen while filling
    bool m_targetUsed = false;
};

// The published shell combo.
class TPTShellCombo : public TPTCustomShellCombo
{
    Q_OBJECT
public:
    using TPTCustomShellCombo::TPTCustomShellCombo;
};
