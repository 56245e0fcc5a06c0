/*
 * Builds and runs the main MDI frame. The constructor creates the settings, actions, menus,
 * toolbars and command wiring in a fixed order, and the first showing runs the start-up steps once
 * the frame is exposed. Explorer windows are MDI sub-windows, capped at MaxExplorerWindows. The
 * active window's parts are mirrored into public fields through setActiveChild. The tiling and
 * cascade commands record the last arrangement as a letter, and each new window reuses it. The
 * Window menu's list of windows is rebuilt whenever the menu opens, and Paste follows clipboard
 * changes, activation and the Edit menu.
 */
#include "MainForm.h"

#include "app/About.h"
#include "app/Convert.h"
#include "app/CreateZip.h"
#include "app/Encrypt.h"
#include "app/FileDate.h"
#include "app/FileFilters.h"
#include "app/FolderSize.h"
#include "app/GoToFolder.h"
#include "app/GroupRename.h"
#include "app/Options.h"
#include "app/Splash.h"
#include "app/TarnwickApplication.h"
#include "app/Unzip.h"
#include "app/UserTools.h"
#include "app/WindowBounds.h"
#include "explorer/Child.h"
#include "explorer/StatusPanels.h"
#include "platform/ClipboardFormats.h"
#include "platform/FindDialog.h"
#include "settings/MainFormSettings.h"
#include "settings/TPFormSettings.h"
#include "widgets/DesignScale.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

TfrmMain::TfrmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdiArea);
    // window is null when no sub-window is active. Sub-windows whose widget is not an explorer
    // window are ignored.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* window) {
        if (auto* child = window ? qobject_cast<TfrmChild*>(window->widget()) : nullptr)
            child->FormActivate();
    });
    resize(designScaled(782, 515));
    // Restored before the menus and toolbars exist: the stored font then reaches them as
    // they are made instead of being passed down to every one of them, once per font part.
    createSettings();
    // The order matters. Actions come before the menus and toolbars that read the act* fields, and
    // menus come before the toolbars that use the history popups. The file commands are wired only
    // after the pending group they are taken out of exists.
    createActions();
    createMenus();
    createToolBars();
    createClipboardCommands();
    connectFileCommands();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TfrmMain::UpdatePasteEnabled);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    SetRevealHandler({});
    // The explorer windows go with the frame's widgets, after this object stopped being a
    // TfrmMain: their destruction notices must not reach it.
    for (TfrmChild* child : explorerWindows())
        disconnect(child, nullptr, this, nullptr);
}

void TfrmMain::setSplash(TfrmSplash* splash)
{
    // Kept in a QPointer: if the splash is gone before FormShow runs, the pointer is null there
    // and deleting it does nothing.
    m_splash = splash;
}

void TfrmMain::createSettings()
{
    PFormSettings1 = new TPFormSettings(this);
    PFormSettings1->setObjectName(QStringLiteral("PFormSettings1"));
    PFormSettings1->setSoftwareName(QStringLiteral("Tarnwick"));
    // Designed centred on the screen: the first start (nothing stored) centres it.
    PFormSettings1->setCentered(true);
    // Declared before restore, so the stored values have settings to fill.
    PFormSettings1->declare(mainFormDeclarations());
    connect(PFormSettings1, &TPSettings::OnPreSave, this, &TfrmMain::PFormSettings1PreSave);
    PFormSettings1->restore();
}

void TfrmMain::FormCreate()
{
    // The installed help pages, else the copy in the source tree for a build that was not
    // installed.
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../share/tarnwick/help/index.html");
    // Null when the application object is not a TarnwickApplication; then no help file is set.
    auto* app = qobject_cast<TarnwickApplication*>(QCoreApplication::instance());
    if (app)
        app->setHelpFile(QFileInfo::exists(installed)
                             ? QFileInfo(installed).canonicalFilePath()
                             : QStringLiteral(TARNWICK_SOURCE_DIR "/data/help/index.html"));
}

void TfrmMain::createDialogs()
{
    frmFileFilters = new TfrmFileFilters(this);
    frmGoToFolder = new TfrmGoToFolder(this);
    frmFileDate = new TfrmFileDate(this);
    frmOptions = new TfrmOptions(this);
    frmEncrypt = new TfrmEncrypt(this);
    frmAbout = new TfrmAbout(this);
    frmZip = new TfrmZip(this);
    frmGroupRename = new TfrmGroupRename(this);
    frmUnzip = new TfrmUnzip(this);
    frmConvert = new TfrmConvert(this);
    frmFolderSize = new TfrmFolderSize(this);
    frmUserTools = new TfrmUserTools(this);
}

void TfrmMain::setVisible(bool visible)
{
    // The isEditable test makes the editor get created only on the first showing. cboRun must
    // already exist at that point.
    if (visible && !cboRun->isEditable())
        createRunBoxEditor();
    QMainWindow::setVisible(visible);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing takes the start-up path; later showings return here.
    if (m_startUp != StartUp::NotShown)
        return;
    // The frame goes on the screen first and the explorer windows follow it, instead of the
    // user waiting for all of them before seeing anything.
    if (isMinimized() || !windowHandle()) {
        runStartUpSteps();
        return;
    }
    m_startUp = StartUp::AwaitingFrame;
    // The filter goes on the QWindow, which receives the expose events. The single-shot timer
    // below is the fallback after StartUpWithoutFrameMs, and whichever comes first runs the steps.
    windowHandle()->installEventFilter(this);
    // A window that is mapped but never exposed (covered, on another workspace) must still
    // get its explorer windows and lose its splash.
    QTimer::singleShot(StartUpWithoutFrameMs, this, &TfrmMain::runStartUpSteps);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window paints and flushes while it handles its expose event; the queued steps run
    // after that.
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        // Removed at the first expose, so later exposes queue nothing more.
        windowHandle()->removeEventFilter(this);
        // Queued so that the steps run after this expose has been painted and flushed, not inside
        // its handling.
        QMetaObject::invokeMethod(this, &TfrmMain::runStartUpSteps, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::runStartUpSteps()
{
    // Both the expose path and the fallback timer can arrive here; the Done state makes the second
    // arrival a no-op.
    if (m_startUp == StartUp::Done)
        return;
    m_startUp = StartUp::Done;
    // Also removed here for the case where the timer came first and the filter is still installed.
    if (windowHandle())
        windowHandle()->removeEventFilter(this);
    emit frameShown();
    FormShow();
}

void TfrmMain::FormShow()
{
    if (auto* app = qobject_cast<TarnwickApplication*>(QCoreApplication::instance()))
        app->setErrorFilter(&TfrmMain::AppException);
    actPreview->setChecked(false);
    // These shortcuts were left empty in the command table. Ctrl with the keypad modifier matches
    // only the keypad's plus and minus, not those of the main keyboard.
    actBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    actForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    actExpandFolder->setShortcut(
        QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus));
    actCollapseFolder->setShortcut(
        QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus));
    // Properties1 was never stored in a field, so it is looked up by object name among the
    // window's descendants.
    if (auto* properties = findChild<QAction*>(QStringLiteral("Properties1")))
        properties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    RestoreWindowSet();
    BuildUserToolsMenu();
    DefaultPreviewLimit();
    // Reset after RestoreWindowSet. ' ' falls into the else branch of applyArrangement, so the
    // next new window gets rows, as with Tile Horizontal.
    m_lastArrangement = QLatin1Char(' ');
    delete m_splash;
    emit formShown();
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdatePasteEnabled();
}

void TfrmMain::DefaultPreviewLimit()
{
    TPSetting& limit = PFormSettings1->SettingByName(QStringLiteral("MaxPreviewSize"));
    // A stored 0 is replaced by 1000; any other stored value, including a negative one, is kept.
    if (limit.AsInteger() == 0)
        limit.setAsInteger(1000);
}

void TfrmMain::AppException(const std::exception& error)
{
    // Invalid memory reads stay silent; everything else is shown and survived.
    if (QString::fromUtf8(error.what()).contains(QLatin1String("Read of address")))
        return;
    TarnwickApplication::showException(error);
}

QList<TfrmChild*> TfrmMain::explorerWindows() const
{
    QList<TfrmChild*> children;
    // In creation order, so the first entry is the oldest explorer window. Sub-windows that hold
    // other widgets are left out.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<TfrmChild*>(window->widget()))
            children.append(child);
    return children;
}

int TfrmMain::ExplorerCount() const
{
    return int(explorerWindows().size());
}

void TfrmMain::actNewWindowExecute()
{
    // Ignored once MaxExplorerWindows (4) windows are open; updateNewWindowEnabled also disables
    // the action then.
    if (ExplorerCount() >= MaxExplorerWindows)
        return;
    // Updates are paused so that the new window's showing, the arrangement and the first folder
    // appear in one repaint.
    setUpdatesEnabled(false);
    QMdiSubWindow* window = addExplorerWindow();
    // Counted after the window is added, so 1 means it is the only window and it fills the area
    // maximized. Otherwise it is shown normal, and all windows are laid out again by the last
    // arrangement.
    if (ExplorerCount() == 1) {
        window->showMaximized();
    } else {
        window->showNormal();
        applyArrangement(m_lastArrangement);
    }
    // The cast cannot fail here, because addExplorerWindow always wraps a TfrmChild.
    qobject_cast<TfrmChild*>(window->widget())->OpenFolder(QStringLiteral("/"));
    updateNewWindowEnabled();
    rebuildWindowMenu();
    setUpdatesEnabled(true);
}

QMdiSubWindow* TfrmMain::addExplorerWindow()
{
    auto* child = new TfrmChild(explorerOptions());
    connect(child, &TfrmChild::becameActive, this, [this](TfrmChild* active) {
        setActiveChild(active);
        UpdatePasteEnabled();
    });
    QMdiSubWindow* window = m_mdiArea->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    trackNormalBounds(window);
    // Set, so that returning from minimized or maximized gives back the stored bounds rather
    // than the explorer window's wider minimum size hint.
    window->setMinimumSize(designScaled(160, 120));
    // The sub-window goes once its explorer window has freed itself.
    connect(child, &QObject::destroyed, this, [this, window, child] {
        // Clears the cached parts if they belong to the window being destroyed, so the public
        // pointers never name a destroyed child. The count update is deferred by a zero timer to a
        // later turn of the event loop.
        if (activeChild == child)
            setActiveChild(nullptr);
        window->deleteLater();
        QTimer::singleShot(0, this, &TfrmMain::updateNewWindowEnabled);
    });
    return window;
}

void TfrmMain::setActiveChild(TfrmChild* child)
{
    // All cached parts come from the same child or are cleared together, so they never mix two
    // windows.
    activeChild = child;
    Tree1 = child ? child->Tree1 : nullptr;
    List1 = child ? child->List1 : nullptr;
    Combo1 = child ? child->Combo1 : nullptr;
    lstHistory = child ? &child->lstHistory : nullptr;
    Status1 = child ? child->Status1 : nullptr;
}

ExplorerOptions TfrmMain::explorerOptions() const
{
    ExplorerOptions options;
    options.excludeFolders =
        PFormSettings1->SettingByName(QStringLiteral("ExcludeFolders")).AsBoolean();
    options.gridLines = PFormSettings1->SettingByName(QStringLiteral("GridLines")).AsBoolean();
    options.font = font();
    options.fontColor = palette().color(QPalette::Text);
    return options;
}

void TfrmMain::ApplyOptions(TfrmChild* child) const
{
    child->ApplyOptions(explorerOptions());
}

void TfrmMain::updateNewWindowEnabled()
{
    actNewWindow->setEnabled(ExplorerCount() < MaxExplorerWindows);
}

void TfrmMain::applyArrangement(QChar arrangement)
{
    // 'C' cascades, 'V' puts the windows in columns, and anything else, including 'H' and the
    // start value ' ', stacks them in rows.
    if (arrangement == QLatin1Char('C'))
        m_mdiArea->cascadeSubWindows();
    else if (arrangement == QLatin1Char('V'))
        tile(Qt::Horizontal);
    else
        tile(Qt::Vertical);
}

void TfrmMain::actCascadeExecute()
{
    m_mdiArea->cascadeSubWindows();
    m_lastArrangement = QLatin1Char('C');
}

void TfrmMain::actTileHorizExecute()
{
    // Tile Horizontal passes Qt::Vertical: the windows are stacked as horizontal strips.
    tile(Qt::Vertical);
    m_lastArrangement = QLatin1Char('H');
}

void TfrmMain::actTileVertExecute()
{
    tile(Qt::Horizontal);
    m_lastArrangement = QLatin1Char('V');
}

// Lays the visible, non-minimized children out in one line: Qt::Vertical stacks them in rows
// one above the other (Tile Horizontal), Qt::Horizontal puts them side by side in columns.
void TfrmMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    // Sizes come from the viewport, the visible inside of the MDI area.
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = int(windows.size());
    const int length = orientation == Qt::Vertical ? area.height() : area.width();
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        // A maximized window is shown normal first, so the geometry set below applies to it.
        if (window->isMaximized())
            window->showNormal();
        // Integer division spreads the remainder and makes the last window end exactly at length.
        // For a height of 500 and 3 windows, the strips run from 0 to 166, 166 to 333 and 333 to
        // 500.
        const int start = length * i / count;
        const int end = length * (i + 1) / count;
        window->setGeometry(
            orientation == Qt::Vertical
                ? QRect(area.left(), area.top() + start, area.width(), end - start)
                : QRect(area.left() + start, area.top(), end - start, area.height()));
    }
}

void TfrmMain::rebuildWindowMenu()
{
    // The previous list, separator included, is deleted each time, so the entries always match the
    // current windows.
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(Window1->addSeparator());
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        // Numbered from 1 with a mnemonic: the second window, titled Docs, reads "&2 Docs", so
        // pressing 2 in the open menu picks it.
        const QString caption = QStringLiteral("&%1 %2").arg(++number).arg(window->windowTitle());
        QAction* item = Window1->addAction(
            caption, this, [this, window] { m_mdiArea->setActiveSubWindow(window); });
        item->setCheckable(true);
        // Only the active sub-window's entry is ticked.
        item->setChecked(window == m_mdiArea->activeSubWindow());
        m_windowListActions.append(item);
    }
}

void TfrmMain::UpdatePasteEnabled()
{
    // Paste is enabled exactly when the clipboard's data passes offersShellItems. This runs on
    // clipboard change, window activation, the Edit menu opening and a child becoming active.
    actPaste->setEnabled(
        ClipboardFormats::offersShellItems(QGuiApplication::clipboard()->mimeData()));
}
