#pragma once

#include "explorer/NavigationHistory.h"

#include <QHash>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>

class QAction;
class QActionGroup;
class QComboBox;
class QPushButton;
class QToolButton;
class TClipboardViewer;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TfrmChild;
class TPTShellCombo;
class TPTShellList;
class TPTShellTree;
class TStatusPanels;
struct ExplorerOptions;
class TfrmSplash;
class TPFormSettings;
class TfrmFileFilters;
class TfrmGoToFolder;
class TfrmFileDate;
class TfrmOptions;
class TfrmEncrypt;
class TfrmAbout;
class TfrmZip;
class TfrmGroupRename;
class TfrmUnzip;
class TfrmConvert;
class TfrmFolderSize;
class TfrmUserTools;

// The main window: an MDI frame holding up to four explorer windows. It owns the dialogs and
// the settings component, arranges its children and keeps Paste in step with the clipboard.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MaxExplorerWindows = 4;

    TfrmMain();
    ~TfrmMain() override;
    void setVisible(bool visible) override;

    // Creates the dialogs in their fixed order; the program's start calls it once.
    void createDialogs();
    // The splash window, destroyed when the main window has been shown.
    void setSplash(TfrmSplash* splash);

    // The number of MDI children that are explorer windows.
    int ExplorerCount() const;
    QList<TfrmChild*> explorerWindows() const;

    // The last arrangement: ' ' at start, 'C' cascade, 'H' tile horizontal, 'V' tile vertical.
    QChar lastArrangement() const { return m_lastArrangement; }

    void actNewWindowExecute();
    void actCascadeExecute();
    void actTileHorizExecute();
    void actTileVertExecute();
    void UpdatePasteEnabled();

    // File and clipboard commands on the active explorer window.
    void actCutExecute();
    void actCopyExecute();
    void actPasteExecute();
    void actDeleteExecute();
    void SelectAll1Click();
    void DeselectAll1Click();
    void InvertSelection1Click();

    // View commands on the active explorer window.
    void actLargeIconsExecute();
    void actSmallIconsExecute();
    void actListExecute();
    void actDetailsExecute();
    // Sorts the active list by a key: 1 to 4 a column, 0 by extension.
    void ArrangeIcons(int key);
    void actExpandFolderExecute();
    void actCollapseFolderExecute();
    void actExpandDriveExecute();
    void actCollapseDriveExecute();
    // Ends a running Expand Folder or Expand Drive, as Escape does.
    void cancelExpansion() { m_expansionCancelled = true; }
    void actRefreshExecute();
    void actNoFilterExecute();
    void HelpContentsClick();

    // File tools on the active explorer window's folder and selection.
    void FolderSizes1Click();
    void Encrypt1Click();
    void Decrypt1Click();
    void GroupRename1Click();
    void ChangeDateTime1Click();
    void Destroy1Click();
    // File commands on the active explorer window.
    void Folder1Click();
    void Shortcut1Click();
    void Open1Click();
    void OpenWithAssociate1Click();
    void CreateShortcut1Click();
    void Rename1Click();
    void Properties1Click();
    void Find1Click();
    void MapNetworkDrive1Click();
    void DisconnectNetworkDrive1Click();
    void FormatDiskette1Click();
    void CopyDiskette1Click();
    // Shows an item in the active explorer window: its folder, with the item selected.
    void revealItem(const QString& path);
    // The run box and the drive buttons of ToolBar2.
    void RunCommand();
    void DriveButtonClick(const QString& root);
    // The system and user tools of the Tools menu.
    void ClipboardViewer1Click();
    void Calculator1Click();
    void DOSPrompt1Click();
    void ControlPanel1Click();
    void BuildUserToolsMenu();
    void mnuUserToolClick(int tag);
    // The dialogs of the Tools, Edit and View menus.
    void Options1Click();
    void ConfigureUserTools1Click();
    void GoToFolder1Click();
    void actFileFilterExecute();

    // Navigation history of the active explorer window.
    void actBackExecute();
    void actForwardExecute();
    void actUpExecute();
    void mnuBackPopup();
    void mnuForwardPopup();
    void HistoryMenuClick(QAction* item);
    // What the options say every explorer window shows, and taking it into one window.
    ExplorerOptions explorerOptions() const;
    void ApplyOptions(TfrmChild* child) const;

    // The active explorer window's parts; nullptr while no explorer window is open.
    TfrmChild* activeChild = nullptr;
    TPTShellTree* Tree1 = nullptr;
    TPTShellList* List1 = nullptr;
    TPTShellCombo* Combo1 = nullptr;
    NavigationHistory* lstHistory = nullptr;
    TStatusPanels* Status1 = nullptr;
    void DefaultPreviewLimit();

    // The error filter installed when the window is first shown.
    static void AppException(const std::exception& error);

    QMdiArea* mdiArea() const { return m_mdiArea; }
    TPFormSettings* settings() const { return PFormSettings1; }
    QAction* actCut = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPaste = nullptr;
    QAction* actBack = nullptr;
    QAction* actForward = nullptr;
    QAction* actUp = nullptr;
    QAction* actLargeIcons = nullptr;
    QAction* actSmallIcons = nullptr;
    QAction* actList = nullptr;
    QAction* actDetails = nullptr;
    QAction* actPreview = nullptr;
    QAction* actDelete = nullptr;
    QAction* actNewWindow = nullptr;
    QAction* actCascade = nullptr;
    QAction* actTileHoriz = nullptr;
    QAction* actTileVert = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actZip = nullptr;
    QAction* actUnzip = nullptr;
    QAction* actExpandDrive = nullptr;
    QAction* actCollapseDrive = nullptr;
    QAction* actExpandFolder = nullptr;
    QAction* actCollapseFolder = nullptr;
    QAction* actFileFilter = nullptr;
    QAction* actNoFilter = nullptr;
    QAction* actConvert = nullptr;
    QList<QAction*> ActionList1;

    QMenu* Window1 = nullptr;
    QMenu* mnuBack = nullptr;
    QMenu* mnuForward = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QComboBox* cboRun = nullptr;
    QPushButton* cmdRun = nullptr;
    QList<QToolButton*> driveButtons;

    TfrmFileFilters* frmFileFilters = nullptr;
    TfrmGoToFolder* frmGoToFolder = nullptr;
    TfrmFileDate* frmFileDate = nullptr;
    TfrmOptions* frmOptions = nullptr;
    TfrmEncrypt* frmEncrypt = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmZip* frmZip = nullptr;
    TfrmGroupRename* frmGroupRename = nullptr;
    TfrmUnzip* frmUnzip = nullptr;
    TfrmConvert* frmConvert = nullptr;
    TfrmFolderSize* frmFolderSize = nullptr;
    TfrmUserTools* frmUserTools = nullptr;

signals:
    // Emitted once the frame of the first showing is on the screen, before its start-up steps.
    void frameShown();
    // Emitted once the first showing's start-up steps have all run.
    void formShown();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void createClipboardCommands();
    // The selection rule: the list's selection when the active window's list has one.
    bool selectionRuleUsesList() const;
    // The native paths the selection rule names; onTreeNode tells which side they came from.
    QList<QByteArray> selectionRulePaths(bool& onTreeNode) const;
    void clipboardCommand(bool cut);
    // In FileCommands.cpp: takes the file commands out of the pending group and wires them.
    void connectFileCommands();
    // Which control of the active explorer window has the focus (the focus rule).
    enum class FocusedControl { None, List, Tree };
    FocusedControl focusedControl() const;
    // Runs a verb by the focus rule: on the list's selection or the tree's node.
    void focusRuleVerb(const QString& verb);
    void createRunBox();
    // The run box's editor lays out text: the window's first use of a font. It is made when
    // the window is first shown, so that the rest of the window can be built while the
    // fonts still load.
    void createRunBoxEditor();
    // One button per drive, right of the Drives label; made once with the toolbar, so that
    // the window's first layout already holds them.
    void createDriveButtons();
    // The active tree's folder, or the home folder while no explorer window is open.
    QString commandFolder() const;
    // Queues an item for a drop-down menu, nullptr for a separator; the queued items are
    // placed when their menu first opens.
    void queueMenuItem(QMenu* menu, QAction* item);
    void placeMenuItemsOnFirstShow();
    // A submenu of a menu, queued as its item.
    QMenu* addSubMenu(QMenu* menu, const char* name, const QString& title);
    // A menu item of a command still to come: present with its name, kept disabled.
    QAction* addPendingItem(QMenu* menu, const char* name, const QString& caption,
                            const QKeySequence& shortcut = {});
    // A menu item whose command is a handler of this window.
    QAction* addCommandItem(QMenu* menu, const char* name, const QString& caption,
                            void (TfrmMain::*handler)(), const QKeySequence& shortcut = {});
    void setViewStyle(int style);
    // Shows a history entry in the active explorer window without recording it.
    void showHistoryEntry(const QString& path);
    void fillHistoryMenu(QMenu* menu, const QList<NavigationHistory::MenuItem>& items);
    // Expands a node and every node below it level by level, keeping events flowing so that
    // Escape ends it; reports progress in panel 2 when asked to.
    void expandSubtree(const QModelIndex& node, bool showProgress);
    void collapseSubtree(const QModelIndex& node);
    void moveToDriveRoot();
    void createSettings();
    void FormCreate();
    void FormShow();
    // Runs the first showing's start-up steps once: after the frame reached the screen, or at
    // once for a window shown minimized, which gets no frame to wait for.
    void runStartUpSteps();
    void PFormSettings1PreSave();
    void RestoreWindowSet();
    // A new explorer window in a new sub-window, not yet shown.
    QMdiSubWindow* addExplorerWindow();
    // Creates the stored window of a number, shown normal; returns its stored state.
    int restoreExplorerWindow(int number);
    void applyArrangement(QChar arrangement);
    void tile(Qt::Orientation orientation);
    void updateNewWindowEnabled();
    void rebuildWindowMenu();
    void setActiveChild(TfrmChild* child);

    QMdiArea* m_mdiArea = nullptr;
    TPFormSettings* PFormSettings1 = nullptr;
    QPointer<TfrmSplash> m_splash;
    QChar m_lastArrangement = QLatin1Char(' ');
    enum class StartUp { NotShown, AwaitingFrame, Done };
    // How long the start-up steps wait for the frame's first expose at most.
    static constexpr int StartUpWithoutFrameMs = 1000;
    StartUp m_startUp = StartUp::NotShown;
    QList<QAction*> m_windowListActions;
    QHash<QMenu*, QList<QAction*>> m_unplacedMenuItems;
    // Commands whose handling comes later: the group keeps them disabled whatever the
    // explorer windows ask.
    QActionGroup* m_pendingCommands = nullptr;
    QActionGroup* m_viewStyles = nullptr;
    QPointer<TClipboardViewer> m_clipboardViewer;
    bool m_expansionCancelled = false;
    bool m_expanding = false;
};
