#pragma once

#include "NavigationHistory.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QSplitter;
class ShellFolder;
class TPTCustomShellList;
class TPTCustomShellTree;
class TPTShListData;
class TPTShellCombo;
class TPTShellList;
class TPTShellTree;
class TStatusPanels;

// What the main window's options say about every explorer window.
struct ExplorerOptions
{
    bool excludeFolders = false;
    bool gridLines = false;
    QFont font;
    QColor fontColor; // invalid: the palette's own
};

// An explorer window: one MDI child of the main window showing one place three ways at
// once (location combo, folder tree, file list), with item counts, sizes and free space in
// its status bar, its navigation history, and the file filter and exclusion specs. It frees
// itself when closed.
class TfrmChild : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmChild(const ExplorerOptions& options, QWidget* parent = nullptr);
    ~TfrmChild() override;

    // Shows a folder as a new window does: selects it, expands it one level, scrolls to the
    // first node.
    void OpenFolder(const QString& path);

    void FormActivate();
    void LayoutControls();
    void LayoutStatusPanels();
    void UpdateFreeSpace();
    void UpdateCaption();
    void ApplyOptions(const ExplorerOptions& options);
    void ApplyFileFilters(const QString& includeText, const QString& excludeText);

    TPTShellTree* Tree1 = nullptr;
    TPTShellList* List1 = nullptr;
    TPTShellCombo* Combo1 = nullptr;
    TStatusPanels* Status1 = nullptr;
    QLabel* Label1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QCheckBox* chkUserTreeChange = nullptr;
    NavigationHistory lstHistory;

    const QStringList& ExclusionSpecs() const { return m_exclusionSpecs; }
    // The bytes of the items selected since the focus last entered the tree or the list or
    // left the list; one total for every explorer window.
    static qint64 SelectedSizeTotal() { return s_selectedSize; }
    // ", 345KB" or ", 1.25MB"; empty for 0 bytes.
    static QString SizePart(qint64 bytes);
    // " Disk free space: " and the amount.
    static QString FreeSpaceText(double freeBytes);

signals:
    // This window became the active explorer window.
    void becameActive(TfrmChild* child);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Tree1Change();
    void Tree1AddItem(ShellFolder* parent, const unsigned char* relIdList, bool& allow);
    void Tree1Enter();
    void List1AddItem(ShellFolder* parent, const unsigned char* relIdList, bool& allow);
    void List1DeleteItem();
    void List1FillStart();
    void List1FillComplete();
    void List1Enter();
    void List1Exit();
    void List1SelectItem(int row, bool selected);
    void List1Compare(TPTShListData* first, TPTShListData* second, int& compare);
    void List1ColumnRightClick(int column);
    void Combo1Enter();
    // The help text of the highlighted shell menu command of the tree or the list.
    void PopupHint(const QString& hint);
    void setCommandEnabled(const char* name, bool enabled);

    QStringList m_exclusionSpecs;
    bool m_freeSpacePending = false;
    static qint64 s_selectedSize;
};
