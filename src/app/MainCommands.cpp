// The main window's command surface: the actions, the menu bar and the toolbars.
#include "MainForm.h"

#include "app/About.h"
#include "app/BundledImages.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// No shortcut: a key sequence made of it is empty.
constexpr QKeyCombination NoKey = QKeyCombination::fromCombined(0);

// One row of the command table. createActions makes a QAction from the row and stores its pointer
// into the TfrmMain field that member names, so the table alone decides which field each action
// lands in.
struct CommandDef
{
    // Each row names a different field, so every act* pointer listed in the table is set exactly
    // once.
    QAction* TfrmMain::*member;
    const char* name;
    const char* caption;
    const char* hint;
    QKeyCombination shortcut; // fixed ones; those of FormShow come later
    // Tried through commandIcon, first with -symbolic appended. fallbackIcon is only a base name:
    // "cut" becomes :/icons/cut.png.
    const char* themeIcon;
    const char* fallbackIcon;
};

// The desktop theme's picture, else the bundled one. Themes such as Adwaita only carry the
// symbolic variants of many action names.
QIcon commandIcon(const char* themeName, const char* fallbackName)
{
    // For "edit-cut" the candidates are "edit-cut-symbolic", then "edit-cut". The first one the
    // theme has wins, so a theme carrying both gives the symbolic one.
    const QString name = QLatin1String(themeName);
    for (const QString& candidate : {name + QLatin1String("-symbolic"), name})
        if (QIcon::hasThemeIcon(candidate))
            return QIcon::fromTheme(candidate);
    // Neither name is in the theme, so the bundled picture is used, its path made from the base
    // name plus .png.
    return bundledIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(fallbackName)));
}
} // namespace

// Makes every action in the table, parents it to the window and fills its act* field. createMenus
// and createToolBars read those fields, so the constructor runs this first. It also sets up the
// two action groups and connects the handlers that live in this window.
void TfrmMain::createActions()
{
    // Static, so it is built only once. Its row order is the order of ActionList1. Rows with NoKey
    // get no shortcut here; FormShow later adds the shortcuts for Back, Forward and the folder
    // expand and collapse commands.
    static const CommandDef commands[] = {
        {&TfrmMain::actCut, "actCut", "&Cut", "Cut", Qt::CTRL | Qt::Key_X, "edit-cut", "cut"},
        {&TfrmMain::actCopy, "actCopy", "&Copy", "Copy", Qt::CTRL | Qt::Key_C, "edit-copy", "copy"},
        {&TfrmMain::actPaste, "actPaste", "&Paste", "Paste", Qt::CTRL | Qt::Key_V, "edit-paste",
         "paste"},
        {&TfrmMain::actBack, "actBack", "Back", "Back", NoKey, "go-previous", "back"},
        {&TfrmMain::actForward, "actForward", "Forward", "Forward", NoKey, "go-next", "forward"},
        {&TfrmMain::actUp, "actUp", "Up", "Up One Level (Backspace)", NoKey, "go-up", "up"},
        {&TfrmMain::actLargeIcons, "actLargeIcons", "&Large Icons", "Large Icons", NoKey,
         "view-grid", "large-icons"},
        {&TfrmMain::actSmallIcons, "actSmallIcons", "&Small Icons", "Small Icons", NoKey,
         "view-app-grid", "small-icons"},
        {&TfrmMain::actList, "actList", "Lis&t", "List", NoKey, "view-list", "list"},
        {&TfrmMain::actDetails, "actDetails", "&Details", "Details", NoKey, "view-continuous",
         "details"},
        {&TfrmMain::actPreview, "actPreview", "&Preview Window", "Preview Window",
         QKeyCombination(Qt::Key_F12), "document-print-preview", "preview"},
        {&TfrmMain::actDelete, "actDelete", "actDelete", "Delete", NoKey, "edit-delete", "delete"},
        {&TfrmMain::actNewWindow, "actNewWindow", "New", "New Window", Qt::CTRL | Qt::Key_N,
         "window-new", "new-window"},
        {&TfrmMain::actCascade, "actCascade", "Cascade", "Cascade", Qt::CTRL | Qt::Key_D,
         "view-restore", "cascade"},
        {&TfrmMain::actTileHoriz, "actTileHoriz", "Tile Horizontal", "Tile Horizontal",
         Qt::CTRL | Qt::Key_H, "view-paged", "tile-horizontal"},
        {&TfrmMain::actTileVert, "actTileVert", "Tile Vertical", "Tile Vertical",
         Qt::CTRL | Qt::Key_R, "view-dual", "tile-vertical"},
        {&TfrmMain::actRefresh, "actRefresh", "&Refresh", "Refresh", QKeyCombination(Qt::Key_F5),
         "view-refresh", "refresh"},
        {&TfrmMain::actZip, "actZip", "Create &Zip File", "Create Zip File", Qt::CTRL | Qt::Key_Z,
         "package-x-generic", "zip"},
        {&TfrmMain::actUnzip, "actUnzip", "Unzip File", "Unzip File", Qt::CTRL | Qt::Key_U,
         "document-open", "unzip"},
        {&TfrmMain::actExpandDrive, "actExpandDrive", "E&xpand Drive", "Expand Drive", NoKey,
         "list-add", "expand-folder"},
        {&TfrmMain::actCollapseDrive, "actCollapseDrive", "C&ollapse Drive", "Collapse Drive",
         NoKey, "list-remove", "collapse-folder"},
        {&TfrmMain::actExpandFolder, "actExpandFolder", "&Expand Folder", "Expand Folder", NoKey,
         "list-add", "expand-folder"},
        {&TfrmMain::actCollapseFolder, "actCollapseFolder", "&Collapse Folder", "Collapse Folder",
         NoKey, "list-remove", "collapse-folder"},
        {&TfrmMain::actFileFilter, "actFileFilter", "&File Filter", "File Filter",
         QKeyCombination(Qt::Key_F11), "edit-find", "file-filter"},
        {&TfrmMain::actNoFilter, "actNoFilter", "&No Filter", "No Filter", Qt::CTRL | Qt::Key_F11,
         "edit-clear", "no-filter"},
        {&TfrmMain::actConvert, "actConvert", "Con&vert Graphic", "Convert Graphic", NoKey,
         "image-x-generic", "convert"},
    };
    m_pendingCommands = new QActionGroup(this);
    // None rather than the default Exclusive. actPreview is checkable and joins this group, and
    // under Exclusive a checked actPreview could not be unchecked by triggering it again.
    m_pendingCommands->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    m_pendingCommands->setEnabled(false);
    for (const CommandDef& def : commands) {
        auto* action = new QAction(commandIcon(def.themeIcon, def.fallbackIcon),
                                   QLatin1String(def.caption), this);
        action->setObjectName(QLatin1String(def.name));
        action->setToolTip(QLatin1String(def.hint));
        action->setStatusTip(QLatin1String(def.hint));
        // NoKey turns into an empty QKeySequence, so those actions start with no shortcut.
        action->setShortcut(QKeySequence(def.shortcut));
        // Added to the window so that the shortcut fires even while the action sits in no open
        // menu and no visible toolbar.
        addAction(action);
        this->*def.member = action;
        ActionList1.append(action);
    }
    // These seven get no handler in this function. The group keeps them disabled until
    // connectFileCommands takes the file commands out and wires them.
    for (QAction* pending : {actCut, actCopy, actDelete, actZip, actUnzip, actPreview, actConvert})
        m_pendingCommands->addAction(pending);
    // Paste starts disabled; UpdatePasteEnabled later sets it from the clipboard's contents.
    actPaste->setEnabled(false);
    actBack->setEnabled(false);
    actForward->setEnabled(false);
    // Checkable so that View > Preview Window shows a tick. FormShow unchecks it at the first
    // showing.
    actPreview->setCheckable(true);

    // A group with the default exclusive policy: checking one view style unchecks the others, so
    // exactly one of the four is ticked, starting with Details.
    m_viewStyles = new QActionGroup(this);
    for (QAction* style : {actLargeIcons, actSmallIcons, actList, actDetails}) {
        style->setCheckable(true);
        m_viewStyles->addAction(style);
    }
    actDetails->setChecked(true);

    // Only actions whose handler is a method of this window are connected here. The clipboard,
    // delete, zip, unzip, preview and convert actions are wired elsewhere.
    connect(actBack, &QAction::triggered, this, &TfrmMain::actBackExecute);
    connect(actForward, &QAction::triggered, this, &TfrmMain::actForwardExecute);
    connect(actUp, &QAction::triggered, this, &TfrmMain::actUpExecute);
    connect(actLargeIcons, &QAction::triggered, this, &TfrmMain::actLargeIconsExecute);
    connect(actSmallIcons, &QAction::triggered, this, &TfrmMain::actSmallIconsExecute);
    connect(actList, &QAction::triggered, this, &TfrmMain::actListExecute);
    connect(actDetails, &QAction::triggered, this, &TfrmMain::actDetailsExecute);
    connect(actNewWindow, &QAction::triggered, this, &TfrmMain::actNewWindowExecute);
    connect(actCascade, &QAction::triggered, this, &TfrmMain::actCascadeExecute);
    connect(actTileHoriz, &QAction::triggered, this, &TfrmMain::actTileHorizExecute);
    connect(actTileVert, &QAction::triggered, this, &TfrmMain::actTileVertExecute);
    connect(actRefresh, &QAction::triggered, this, &TfrmMain::actRefreshExecute);
    connect(actExpandDrive, &QAction::triggered, this, &TfrmMain::actExpandDriveExecute);
    connect(actCollapseDrive, &QAction::triggered, this, &TfrmMain::actCollapseDriveExecute);
    connect(actExpandFolder, &QAction::triggered, this, &TfrmMain::actExpandFolderExecute);
    connect(actCollapseFolder, &QAction::triggered, this, &TfrmMain::actCollapseFolderExecute);
    connect(actNoFilter, &QAction::triggered, this, &TfrmMain::actNoFilterExecute);
    connect(actFileFilter, &QAction::triggered, this, &TfrmMain::actFileFilterExecute);
}

// A null item stands for a separator and is only queued. Actions from the table already belong to
// the window (parent this, added in createActions), and a submenu's menuAction is skipped, so only
// items parented to a menu get added here.
void TfrmMain::queueMenuItem(QMenu* menu, QAction* item)
{
    m_unplacedMenuItems[menu].append(item);
    // The window carries the item too, so that its shortcut works before its menu first opens.
    if (item && item->parent() != this && !item->menu())
        addAction(item);
}

// Must run after the last queueMenuItem call: it connects only the menus that are keys at that
// moment. That includes submenus such as New and Arrange Icons, which fill when they themselves
// open.
void TfrmMain::placeMenuItemsOnFirstShow()
{
    for (QMenu* menu : m_unplacedMenuItems.keys())
        connect(
            menu, &QMenu::aboutToShow, this,
            [this, menu] {
                // take removes the menu's list, so the hash empties as the menus open. The
                // single-shot connection is dropped after its first call, so each menu is filled
                // once.
                for (QAction* item : m_unplacedMenuItems.take(menu)) {
                    if (item)
                        menu->addAction(item);
                    else
                        menu->addSeparator();
                }
            },
            Qt::SingleShotConnection);
}

// The item belongs to the menu and is deleted with it. Its handler is connected at once, so unlike
// a pending item it works from the start.
QAction* TfrmMain::addCommandItem(QMenu* menu, const char* name, const QString& caption,
                                  void (TfrmMain::*handler)(), const QKeySequence& shortcut)
{
    auto* item = new QAction(caption, menu);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, handler);
    queueMenuItem(menu, item);
    return item;
}

// No handler is connected: the item only joins the disabled pending group, which keeps it greyed
// and its shortcut inert until the item is taken out of the group.
QAction* TfrmMain::addPendingItem(QMenu* menu, const char* name, const QString& caption,
                                  const QKeySequence& shortcut)
{
    auto* item = new QAction(caption, menu);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(shortcut);
    m_pendingCommands->addAction(item);
    queueMenuItem(menu, item);
    return item;
}

// The submenu's own items queue under the submenu. Its menuAction queues under the parent menu,
// and queueMenuItem does not add that menuAction to the window.
QMenu* TfrmMain::addSubMenu(QMenu* menu, const char* name, const QString& title)
{
    auto* subMenu = new QMenu(title, menu);
    subMenu->setObjectName(QLatin1String(name));
    queueMenuItem(menu, subMenu->menuAction());
    return subMenu;
}

// Relies on createActions having set the act* fields. It creates mnuBack and mnuForward, which
// createToolBars needs. Within each menu, the order of the queueMenuItem calls below is the order
// in which the items are placed.
void TfrmMain::createMenus()
{
    // The drop-down menus are filled when they first open: their items exist from the start,
    // with their names and shortcuts, but laying them out in the menus waits for it.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FFile1"));
    QMenu* newMenu = addSubMenu(file, "New2", QStringLiteral("&New"));
    // addSubMenu has already named the submenu New2; this gives the menu entry that opens it the
    // same name, so both can be found by it.
    newMenu->menuAction()->setObjectName(QStringLiteral("New2"));
    addPendingItem(newMenu, "Folder1", QStringLiteral("&Folder"));
    addPendingItem(newMenu, "Shortcut1", QStringLiteral("&Shortcut"));
    queueMenuItem(file, nullptr);
    addPendingItem(file, "Open1", QStringLiteral("&Open"));
    addPendingItem(file, "OpenWithAssociate1", QStringLiteral("Open &With/Associate"));
    queueMenuItem(file, nullptr);
    addPendingItem(file, "CreateShortcut1", QStringLiteral("Create &Shortcut"));
    // File > Delete has no handler of its own: the connection below forwards it to actDelete, so
    // both run the same command.
    QAction* deleteItem = addPendingItem(file, "Delete1", QStringLiteral("&Delete"));
    connect(deleteItem, &QAction::triggered, actDelete, &QAction::trigger);
    addPendingItem(file, "Rename1", QStringLiteral("&Rename"), QKeySequence(Qt::Key_F2));
    addCommandItem(file, "GroupRename1", QStringLiteral("&Group Rename"),
                   &TfrmMain::GroupRename1Click, QKeySequence(Qt::CTRL | Qt::Key_F2));
    addPendingItem(file, "Properties1", QStringLiteral("P&roperties"));
    addCommandItem(file, "ChangeDateTime1", QStringLiteral("&Change Date/Time"),
                   &TfrmMain::ChangeDateTime1Click);
    queueMenuItem(file, nullptr);
    queueMenuItem(file, actZip);
    queueMenuItem(file, actUnzip);
    queueMenuItem(file, nullptr);
    queueMenuItem(file, actConvert);
    addCommandItem(file, "Encrypt1", QStringLiteral("&Encrypt"), &TfrmMain::Encrypt1Click);
    addCommandItem(file, "Decrypt1", QStringLiteral("Decr&ypt"), &TfrmMain::Decrypt1Click);
    addCommandItem(file, "Destroy1", QStringLiteral("Destroy"), &TfrmMain::Destroy1Click);
    queueMenuItem(file, nullptr);
    // Made by hand rather than through addCommandItem, whose handler must be a parameterless
    // TfrmMain method; this one calls QWidget::close.
    QAction* exit = new QAction(QStringLiteral("E&xit"), file);
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    queueMenuItem(file, exit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    // Not single-shot: Paste is re-checked against the clipboard each time Edit opens, in addition
    // to the updates on clipboard change and activation.
    connect(edit, &QMenu::aboutToShow, this, &TfrmMain::UpdatePasteEnabled);
    for (QAction* item : {actCut, actCopy, actPaste})
        queueMenuItem(edit, item);
    queueMenuItem(edit, nullptr);
    addPendingItem(edit, "SelectAll1", QStringLiteral("&Select All"),
                   QKeySequence(Qt::CTRL | Qt::Key_A));
    addPendingItem(edit, "DeselectAll1", QStringLiteral("&Deselect All"),
                   QKeySequence(Qt::CTRL | Qt::Key_L));
    addPendingItem(edit, "InvertSelection1", QStringLiteral("&Invert Selection"),
                   QKeySequence(Qt::CTRL | Qt::Key_I));
    queueMenuItem(edit, nullptr);
    addCommandItem(edit, "GoToFolder1", QStringLiteral("&Go To Folder"),
                   &TfrmMain::GoToFolder1Click, QKeySequence(Qt::CTRL | Qt::Key_G));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    // nullptr entries become separators. The list's type is spelled out because a braced list
    // mixing QAction* and nullptr cannot be deduced.
    for (QAction* item : std::initializer_list<QAction*>{
             actLargeIcons, actSmallIcons, actList, actDetails, nullptr, actExpandFolder,
             actCollapseFolder, actExpandDrive, actCollapseDrive, nullptr})
        queueMenuItem(view, item);
    QMenu* arrange = addSubMenu(view, "ArrangeIcons1", QStringLiteral("&Arrange Icons"));
    // Each row's key is passed to ArrangeIcons: choosing By Size calls ArrangeIcons(2), and By
    // Extension calls ArrangeIcons(0).
    const struct
    {
        const char* name;
        const char* caption;
        int key;
    } sorts[] = {{"ByName1", "By &Name", 1},
                 {"BySize1", "By &Size", 2},
                 {"ByType1", "By &Type", 3},
                 {"ByDate1", "By &Date", 4},
                 {"ByExtension1", "By &Extension", 0}};
    for (const auto& sort : sorts) {
        auto* item = new QAction(QLatin1String(sort.caption), arrange);
        item->setObjectName(QLatin1String(sort.name));
        // key is captured by value, so each item keeps its own row's number after the loop ends.
        connect(item, &QAction::triggered, this, [this, key = sort.key] { ArrangeIcons(key); });
        queueMenuItem(arrange, item);
    }
    // Queued after the Arrange Icons entry, so these items follow it in the View menu.
    for (QAction* item : std::initializer_list<QAction*>{actRefresh, nullptr, actFileFilter,
                                                         actNoFilter, nullptr, actPreview})
        queueMenuItem(view, item);
    addCommandItem(view, "FolderSizes1", QStringLiteral("Folder &Sizes"),
                   &TfrmMain::FolderSizes1Click);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    addPendingItem(tools, "Find1", QStringLiteral("&Find"));
    queueMenuItem(tools, nullptr);
    addPendingItem(tools, "MapNetworkDrive1", QStringLiteral("&Map Network Drive"));
    addPendingItem(tools, "DisconnectNetworkDrive1", QStringLiteral("&Disconnect Network Drive"));
    queueMenuItem(tools, nullptr);
    addCommandItem(tools, "ControlPanel1", QStringLiteral("&Control Panel"),
                   &TfrmMain::ControlPanel1Click);
    addCommandItem(tools, "ClipboardViewer1", QStringLiteral("Clipboard &Viewer"),
                   &TfrmMain::ClipboardViewer1Click);
    addCommandItem(tools, "Calculator1", QStringLiteral("Calc&ulator"),
                   &TfrmMain::Calculator1Click);
    addCommandItem(tools, "DOSPrompt1", QStringLiteral("DOS &Prompt"), &TfrmMain::DOSPrompt1Click);
    queueMenuItem(tools, nullptr);
    addPendingItem(tools, "FormatDiskette1", QStringLiteral("Forma&t Diskette"));
    addPendingItem(tools, "CopyDiskette1", QStringLiteral("Cop&y Diskette"));
    queueMenuItem(tools, nullptr);
    addCommandItem(tools, "Options1", QStringLiteral("&Options"), &TfrmMain::Options1Click);
    queueMenuItem(tools, nullptr);
    addCommandItem(tools, "ConfigureUserTools1", QStringLiteral("Co&nfigure User Tools"),
                   &TfrmMain::ConfigureUserTools1Click);
    queueMenuItem(tools, nullptr);
    // Nine slots, named mnuUserTool1 to mnuUserTool9 and hidden here. Each holds its number in
    // data() and passes it to mnuUserToolClick. All are queued after the last separator of Tools.
    for (int tag = 1; tag <= 9; ++tag) {
        auto* userTool = new QAction(tools);
        userTool->setObjectName(QStringLiteral("mnuUserTool%1").arg(tag));
        userTool->setData(tag);
        userTool->setVisible(false);
        connect(userTool, &QAction::triggered, this, [this, tag] { mnuUserToolClick(tag); });
        queueMenuItem(tools, userTool);
    }

    // Filled at once: the list of windows is added below its commands from the start.
    Window1 = menuBar()->addMenu(QStringLiteral("&Window"));
    Window1->setObjectName(QStringLiteral("Window1"));
    // Added directly, not queued. Each time the menu opens, rebuildWindowMenu appends a separator
    // and one entry per window after these.
    Window1->addActions({actNewWindow, actTileHoriz, actTileVert, actCascade});
    connect(Window1, &QMenu::aboutToShow, this, &TfrmMain::rebuildWindowMenu);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    addCommandItem(help, "Contents1", QStringLiteral("&Contents"), &TfrmMain::HelpContentsClick,
                   QKeySequence(Qt::Key_F1));
    queueMenuItem(help, nullptr);
    auto* about = new QAction(QStringLiteral("&About"), help);
    about->setObjectName(QStringLiteral("About1"));
    // frmAbout exists only after createDialogs, which is called separately. Until then, About does
    // nothing.
    connect(about, &QAction::triggered, this, [this] {
        if (frmAbout)
            frmAbout->exec();
    });
    queueMenuItem(help, about);
    // Window1 was never queued, so it gets no first-show connection.
    placeMenuItemsOnFirstShow();

    // Parented to the window but on no menu bar. createToolBars pops them up from the Back and
    // Forward buttons, and both report the chosen entry to HistoryMenuClick.
    mnuBack = new QMenu(this);
    mnuBack->setObjectName(QStringLiteral("mnuBack"));
    mnuForward = new QMenu(this);
    mnuForward->setObjectName(QStringLiteral("mnuForward"));
    connect(mnuBack, &QMenu::triggered, this, &TfrmMain::HistoryMenuClick);
    connect(mnuForward, &QMenu::triggered, this, &TfrmMain::HistoryMenuClick);
}

// Lays out the icon-only command row, then the Drives toolbar below it. Needs the act* fields and
// mnuBack and mnuForward, all set up earlier.
void TfrmMain::createToolBars()
{
    ToolBar1 = addToolBar(QStringLiteral("Commands"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(16, 16));
    const QList<QList<QAction*>> groups = {
        {actBack, actForward, actUp},
        {actCut, actCopy, actPaste, actDelete},
        {actLargeIcons, actSmallIcons, actList, actDetails},
        {actExpandFolder, actCollapseFolder, actFileFilter, actNoFilter, actRefresh, actPreview},
        {actNewWindow, actTileHoriz, actTileVert, actCascade},
        {actZip, actUnzip, actConvert}};
    for (const QList<QAction*>& group : groups) {
        // Compared by value with the first group. No later group has the same members, so every
        // group except the first gets a separator before it.
        if (group != groups.first())
            ToolBar1->addSeparator();
        ToolBar1->addActions(group);
    }
    const struct
    {
        QAction* action;
        const char* name;
    } named[] = {{actBack, "butBack"},
                 {actForward, "butForward"},
                 {actLargeIcons, "butLargeIcons"},
                 {actSmallIcons, "butSmallIcons"},
                 {actList, "butList"},
                 {actDetails, "butDetails"}};
    // widgetForAction gives the button the toolbar made for each action. All six actions are in
    // the groups above, so none of the results is null.
    for (const auto& button : named)
        ToolBar1->widgetForAction(button.action)->setObjectName(QLatin1String(button.name));

    // Right-clicking Back or Forward drops down the history.
    const struct
    {
        QAction* action;
        QMenu* menu;
        void (TfrmMain::*fill)();
    } dropDowns[] = {{actBack, mnuBack, &TfrmMain::mnuBackPopup},
                     {actForward, mnuForward, &TfrmMain::mnuForwardPopup}};
    // fill puts the history entries into the menu before it pops up at the click point, mapped
    // from button to screen coordinates. dropDown is copied into the lambda, so the loop
    // variable's lifetime does not matter.
    for (const auto& dropDown : dropDowns) {
        QWidget* button = ToolBar1->widgetForAction(dropDown.action);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, dropDown, button](const QPoint& pos) {
                    (this->*dropDown.fill)();
                    dropDown.menu->popup(button->mapToGlobal(pos));
                });
    }

    // Breaks the toolbar area so that ToolBar2 starts a new row under ToolBar1.
    addToolBarBreak();
    // The row for the run box and the drive buttons.
    ToolBar2 = addToolBar(QStringLiteral("Drives"));
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    // Fills ToolBar2. setVisible reads cboRun to finish the run box, so cboRun must be set before
    // the window is first shown.
    createRunBox();
}
