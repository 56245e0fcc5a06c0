#pragma once

#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class NavigationHistory;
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
    QAction* actNewWindow = nullptr;
    QAction* actCascade = nullptr;
    QAction* actTileHoriz = nullptr;
    QAction* actTileVert = nullptr;
    QAction* actPaste = nullptr;
    QAction* actPreview = nullptr;
    QMenu* Window1 = nullptr;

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
    // Emitted once the first showing's start-up steps have all run.
    void formShown();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createSettings();
    void FormCreate();
    void FormShow();
    void PFormSettings1PreSave();
    void RestoreWindowSet();
    void applyArrangement(QChar arrangement);
    void tile(Qt::Orientation orientation);
    void updateNewWindowEnabled();
    void rebuildWindowMenu();
    void setActiveChild(TfrmChild* child);

    QMdiArea* m_mdiArea = nullptr;
    TPFormSettings* PFormSettings1 = nullptr;
    QPointer<TfrmSplash> m_splash;
    QChar m_lastArrangement = QLatin1Char(' ');
    bool m_shownOnce = false;
    QList<QAction*> m_windowListActions;
};
