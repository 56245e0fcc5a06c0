/*
 * A child explorer window: a location combo over a splitter holding a folder tree and a file list,
 * with four status panels below. The combo drives the tree and the tree drives the list. The
 * controls' events are forwarded to handlers that enable or disable the main window's actions,
 * found by object name, and rewrite the panels: total items and bytes, selected items and bytes,
 * and disk free space. The hidden checkbox chkUserTreeChange stays unchecked while the window is
 * built and is checked on activation, so only later tree changes are recorded in the history. The
 * static s_selectedSize is shared by all child windows.
 */
#include "Child.h"

#include "StatusPanels.h"

#include "platform/ShellFolder.h"
#include "platform/Utility.h"
#include "platform/Volumes.h"
#include "shell/FileMasks.h"
#include "shell/ShellCombo.h"
#include "shell/ShellGuard.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"
#include "shell/UPTShellUtils.h"
#include "widgets/DesignScale.h"

#include "shell/PTCustomListView.h"
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QSplitter>
#include <QTimer>

#include <cmath>
#include <dirent.h>
#include <sys/stat.h>

// One running byte total for the selection, shared by every child window. It is reset whenever the
// tree, the list or the combo takes or leaves focus in the ways below.
qint64 TfrmChild::s_selectedSize = 0;

namespace {
// The extension from the last dot, dot included, as it is.
QStringView extensionOf(const QString& path)
{
    // From the end: names are short, paths long.
    for (qsizetype i = path.size() - 1; i >= 0 && path[i] != QLatin1Char('/'); --i)
        if (path[i] == QLatin1Char('.'))
            return QStringView(path).mid(i);
    // The scan stops at the last '/', so "a.b/file" has no extension, while "x.tar.gz" gives
    // ".gz". The returned view points into path.
    return {};
}

char16_t upperAscii(QChar c)
{
    const char16_t code = c.unicode();
    // Only a to z are changed; accented or non-Latin letters are compared as they are.
    return code >= u'a' && code <= u'z' ? char16_t(code - 32) : code;
}

// The extension upper-cased a to z only.
QString upperExtension(const QString& path)
{
    QString extension = extensionOf(path).toString();
    for (QChar& c : extension)
        c = QChar(upperAscii(c));
    return extension;
}

// Orders like comparing the upper-cased extensions, without making them: a large folder is
// sorted with millions of comparisons.
int compareUpperExtensions(const QString& first, const QString& second)
{
    const QStringView a = extensionOf(first);
    const QStringView b = extensionOf(second);
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        const char16_t x = upperAscii(a[i]);
        const char16_t y = upperAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one extension is a prefix of the other, the shorter sorts first: ".JP" before ".JPG",
    // and a name with no extension before any that has one.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString itemCount(qsizetype count)
{
    // 1 gives "1 item"; 0 and every other count get the plural.
    return QString::number(count) + QStringLiteral(" item") +
           (count == 1 ? QString() : QStringLiteral("s"));
}

// The bytes of the files of a folder (hidden ones too, folders left out) whose names match
// the masks; every file without masks. One pass with fstatat relative to the folder:
// a folder of 100,000 files is summed after every fill.
qint64 sumFileSizes(const QString& folder, const QList<QRegularExpression>* masks)
{
    // An unreadable or missing folder gives 0 rather than an error.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    const int fd = ::dirfd(dir);
    qint64 sum = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Entries whose d_type says folder are skipped without a stat. Entries of unknown type are
        // stat'd and dropped by S_ISDIR below.
        if (entry->d_type == DT_DIR)
            continue;
        if (masks && !MatchesAnyMask(QFile::decodeName(entry->d_name), *masks))
            continue;
        struct stat info;
        // Flag 0 follows symbolic links, so a link counts the size of its target.
        if (::fstatat(fd, entry->d_name, &info, 0) == 0 && !S_ISDIR(info.st_mode))
            sum += qint64(info.st_size);
    }
    ::closedir(dir);
    return sum;
}

// The bytes of the files a list holds, from the snapshots its items were listed with: the
// folder search above without going to the disk again, when the list holds every file that
// search counts (hidden ones shown, none refused, nothing but file-system items); -1
// otherwise. The list's model keeps the sum as rows come and go.
qint64 listedFileBytes(TPTCustomShellList& list, const QString& folder, bool refusesFiles)
{
    // The model's sum is used only when it covers exactly what sumFileSizes would count. Hidden
    // files must be shown, no item may have been refused, the list must be showing this folder,
    // and no rows may come from outside the file system.
    if (refusesFiles || !(list.Options() & ptsloShowHidden) || list.Folder().Path() != folder ||
        list.Model()->foreignRows() > 0)
        return -1;
    return list.Model()->fileBytes();
}

// The size of a file found by its path; 0 for folders and items that are no files.
qint64 fileSize(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    // QFileInfo follows links; folders and paths that do not exist give 0.
    return info.isFile() ? info.size() : 0;
}
} // namespace

TfrmChild::TfrmChild(const ExplorerOptions& options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmChild"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Updates stay off until the end of the constructor, so the window is not painted half built.
    setUpdatesEnabled(false);
    resize(designScaled(710, 493));

    Label1 = new QLabel(QStringLiteral("Location:"), this);
    Combo1 = new TPTShellCombo(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Tree1 = new TPTShellTree(Splitter1);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setIndentation(19);
    List1 = new TPTShellList(Splitter1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->SetOptions(DefaultShellListOptions | ptsloDesignInteractive);
    Splitter1->setStretchFactor(1, 1);
    // The tree gets 215 scaled pixels and the list the rest; stretch factor 1 lets only the list
    // grow on resize.
    Splitter1->setSizes({designScaled(215), width() - designScaled(215)});
    Status1 = new TStatusPanels(4, this);
    chkUserTreeChange = new QCheckBox(this);
    chkUserTreeChange->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(Combo1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addLayout(top);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(Status1);

    Tree1->OnChange = [this](TPTCustomShellTree*, const QModelIndex&) {
        Tree1Change();
    };
    Tree1->OnAddItem = [this](TPTCustomShellTree*, ShellFolder* folder, PCItemIDList,
                              PCItemIDList rel, std::uint32_t, bool& allow) {
        Tree1AddItem(folder, rel, allow);
    };
    Tree1->OnEnter = [this](TPTCustomShellTree*) {
        Tree1Enter();
    };
    List1->OnAddItem = [this](TPTCustomShellList*, ShellFolder* folder, PCItemIDList,
                              PCItemIDList rel, std::uint32_t, bool& allow) {
        List1AddItem(folder, rel, allow);
    };
    List1->OnDeleteItem = [this](TPTCustomShellList*, int, TPTShListData*) {
        List1DeleteItem();
    };
    List1->OnFillStart = [this](TPTCustomShellList*) {
        List1FillStart();
    };
    List1->OnFillComplete = [this](TPTCustomShellList*) {
        List1FillComplete();
    };
    List1->OnEnter = [this](TPTCustomShellList*) {
        List1Enter();
    };
    List1->OnExit = [this](TPTCustomShellList*) {
        List1Exit();
    };
    List1->OnSelectItem = [this](TPTCustomShellList*, int row, bool selected) {
        List1SelectItem(row, selected);
    };
    List1->OnCompare = [this](TPTCustomShellList*, TPTShListData* a, TPTShListData* b,
                              int& compare) {
        List1Compare(a, b, compare);
    };
    List1->OnColumnRightClick = [this](TPTCustomShellList*, int column, const QPoint&) {
        List1ColumnRightClick(column);
    };
    Combo1->OnEnter = [this](TPTCustomShellCombo*) {
        Combo1Enter();
    };
    Tree1->OnPopupHint = [this](TPTCustomShellTree*, const QString& hint) {
        PopupHint(hint);
    };
    List1->OnPopupHint = [this](TPTCustomShellList*, const QString& hint) {
        PopupHint(hint);
    };

    // FormCreate: nothing recorded while the window is built.
    chkUserTreeChange->setChecked(false);
    // The shared selection total is reset when each window is created.
    s_selectedSize = 0;
    // The list is linked to the tree before the combo is linked to the tree, and both links exist
    // before the combo is filled and the tree refreshed, so the first folder reaches all three
    // controls.
    Tree1->SetShellList(List1);
    Combo1->SetShellTree(Tree1);
    connect(Status1, &TStatusPanels::panelTextChanged, this, &TfrmChild::LayoutStatusPanels);
    LayoutControls();
    UpdateFreeSpace();
    ApplyOptions(options);
    Guarded([this] {
        Combo1->FillCombo();
        Tree1->AssignCurrentFolder(Combo1->CurrentFolder());
        Tree1->RefreshTree();
    });
    setUpdatesEnabled(true);
}

TfrmChild::~TfrmChild()
{
    // The controls' notices must not reach a window being destroyed.
    List1->OnDeleteItem = nullptr;
    List1->OnSelectItem = nullptr;
    List1->OnExit = nullptr;
}

void TfrmChild::PopupHint(const QString& hint)
{
    // The help text covers the panels while a menu command is highlighted; the panels come
    // back unchanged when nothing is, and when the menu closes.
    if (hint.isEmpty())
        Status1->clearMessage();
    else
        Status1->showMessage(hint);
}

void TfrmChild::OpenFolder(const QString& path)
{
    Guarded([&] {
        Tree1->SetCurrentPath(path);
        Tree1->ExpandNode(Tree1->SelectedNode());
        Tree1->scrollTo(Tree1->Model()->index(0, 0));
    });
}

void TfrmChild::FormActivate()
{
    UpdateCaption();
    emit becameActive(this);
    // From the first activation onwards, tree changes count as the user's and are recorded in the
    // history.
    chkUserTreeChange->setChecked(true);
    // The main window's View menu and toolbar show this window's view style.
    static const char* const styleCommands[] = {"actLargeIcons", "actSmallIcons", "actList",
                                                "actDetails"};
    // ViewStyle is used as an index into the four action names, so its values 0 to 3 must keep
    // this order.
    if (QAction* command =
            window()->findChild<QAction*>(QLatin1String(styleCommands[List1->ViewStyle()])))
        command->trigger();
}

void TfrmChild::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void TfrmChild::LayoutControls()
{
    const double w = List1->DetailsView()->viewport()->width();
    const double shares[4] = {0.35, 0.12, 0.25, 0.23};
    // A viewport 1000 pixels wide gives columns of 350, 120, 250 and 230. Only as many of the four
    // columns as the model has are set.
    for (int i = 0; i < 4 && i < List1->Model()->columnCount(); ++i)
        List1->SetColumnWidth(i, int(std::nearbyint(w * shares[i])));
    LayoutStatusPanels();
}

// Also run when a panel's text changes: a total that grows past its quarter of the bar is
// shown whole at once, not only after the window is next resized.
void TfrmChild::LayoutStatusPanels()
{
    // Each panel gets a quarter of the bar. One of the first three whose text reaches within 5
    // pixels of that width grows to its text plus 5: in an 800-pixel bar, a 198-pixel text gives a
    // 203-pixel panel. The last panel always keeps its quarter.
    const int panelWidth = int(Status1->width() * 0.25);
    for (int i = 0; i < Status1->PanelCount(); ++i) {
        int width = panelWidth;
        if (i < 3 && Status1->TextWidth(i) >= width - 5)
            width = Status1->TextWidth(i) + 5;
        Status1->SetPanelWidth(i, width);
    }
}

void TfrmChild::setCommandEnabled(const char* name, bool enabled)
{
    // Actions are looked up by object name in the top-level window; a name that is not there is
    // ignored.
    if (QAction* action = window()->findChild<QAction*>(QLatin1String(name)))
        action->setEnabled(enabled);
}

void TfrmChild::Tree1Change()
{
    const QString path = Tree1->SelectedPath();
    // History is recorded only for changes after activation. Back needs at least two entries, and
    // a recorded change always turns Forward off.
    if (chkUserTreeChange->isChecked()) {
        lstHistory.record(path);
        setCommandEnabled("actBack", lstHistory.count() > 1);
        setCommandEnabled("actForward", false);
    }
    UpdateCaption();
    // Items without a file-system path, which give an empty path, disable the folder and shortcut
    // commands.
    setCommandEnabled("Folder1", !path.isEmpty());
    setCommandEnabled("Shortcut1", !path.isEmpty());
    UpdateFreeSpace();
}

void TfrmChild::Tree1AddItem(ShellFolder* parent, PCItemIDList relIdList, bool& allow)
{
    // The tree refuses any item with this one display name.
    if (GetDisplayName(parent, relIdList, dnNormal) ==
        QLatin1String("Brantwell Document Management"))
        allow = false;
}

void TfrmChild::List1AddItem(ShellFolder* parent, PCItemIDList relIdList, bool& allow)
{
    // Without exclusion specs, nothing is parsed and every item is allowed.
    if (m_exclusionSpecs.isEmpty())
        return;
    const QString parsing = GetDisplayName(parent, relIdList, dnForParsing);
    // Only the last component of the parsing name is matched. The first spec that matches refuses
    // the item.
    const QString name = parsing.mid(parsing.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString& spec : m_exclusionSpecs)
        if (WildcardMatch(name, spec)) {
            allow = false;
            return;
        }
}

QString TfrmChild::SizePart(qint64 bytes)
{
    // Zero bytes add nothing to the panel text.
    if (bytes == 0)
        return {};
    const QLocale locale;
    const double k = double(bytes) / 1024;
    // Sizes from 1 MiB up are shown in MB with two decimals; smaller ones in whole KB: 1536 bytes
    // give ", 2KB". Group separators are removed, so 1234 KB prints as "1234KB".
    if (k >= 1024)
        return QStringLiteral(", ") +
               locale.toString(k / 1024, 'f', 2).remove(locale.groupSeparator()) +
               QStringLiteral("MB");
    return QStringLiteral(", ") + locale.toString(k, 'f', 0).remove(locale.groupSeparator()) +
           QStringLiteral("KB");
}

// A large folder's items come in after the fill has started: until then the panel counts
// the items shown, not those of the folder shown before.
void TfrmChild::List1FillStart()
{
    Status1->SetPanelText(0, QStringLiteral("Total: ") + itemCount(List1->Count()));
}

void TfrmChild::List1FillComplete()
{
    const QString folder = Tree1->SelectedPath();
    const QString filter = List1->FileFilter();
    // An empty filter, "*" or "*.*" means no masks, so every file is counted.
    const bool everything =
        filter.isEmpty() || filter == QLatin1String("*") || filter == QLatin1String("*.*");
    const QList<QRegularExpression> masks = FileMasks(filter);
    qint64 sum = 0;
    if (!folder.isEmpty()) {
        // Exclusion specs may have refused items, so with any specs set listedFileBytes gives -1
        // and the folder is read from disk.
        sum = listedFileBytes(*List1, folder, !m_exclusionSpecs.isEmpty());
        if (sum < 0)
            sum = sumFileSizes(folder, everything ? nullptr : &masks);
    }
    Status1->SetPanelText(0, QStringLiteral("Total: ") + itemCount(List1->Count()) + SizePart(sum));
    UpdateFreeSpace();
}

void TfrmChild::List1SelectItem(int row, bool selected)
{
    // Commands are enabled only when an item is selected; a deselection changes only the totals.
    TPTShListData* data = List1->ItemData(row);
    const QString path = data->Path();
    if (selected) {
        const QString extension = upperExtension(path);
        setCommandEnabled("OpenWithAssociate1", !data->IsFolder());
        setCommandEnabled("actUnzip", extension == QLatin1String(".ZIP"));
        // The extension is matched with a trailing '/' against the slash-separated list, so ".JP"
        // does not match ".JPG/".
        setCommandEnabled("actConvert",
                          !extension.isEmpty() &&
                              QStringLiteral(".BMP/.JPG/.JPEG/.GIF/.PCX/.PNG/.WMF/.TIF/.TIFF/.ICO/")
                                  .contains(extension + QLatin1Char('/')));
    }
    const qint64 size = fileSize(path);
    // Clamped at 0, so deselecting an item after the total was reset cannot make it negative.
    s_selectedSize = std::max<qint64>(0, s_selectedSize + (selected ? size : -size));
    Status1->SetPanelText(1, QStringLiteral(" Selected: ") + itemCount(List1->SelectedCount()) +
                                 SizePart(s_selectedSize));
}

// An item leaves the list. Refills remove every item one by one, so the free space is
// asked once when they are all gone, not once per item.
void TfrmChild::List1DeleteItem()
{
    Status1->SetPanelText(1, QString());
    // While a free-space update is queued, further deletions only clear the panel. The single-shot
    // timer runs once the event loop is free again, after the whole batch of removals.
    if (m_freeSpacePending)
        return;
    m_freeSpacePending = true;
    QTimer::singleShot(0, this, [this] {
        m_freeSpacePending = false;
        UpdateFreeSpace();
    });
}

QString TfrmChild::FreeSpaceText(double freeBytes)
{
    const QLocale locale;
    auto number = [&](double value) {
        return locale.toString(value, 'f', 2).remove(locale.groupSeparator());
    };
    QString text;
    // Up to 1048575 bytes are shown in KB, up to 1073741823 in MB, larger amounts in GB. 5000000
    // bytes give "4.77 MB ".
    if (freeBytes <= 1048575)
        text = number(freeBytes / 1024) + QStringLiteral(" KB");
    else if (freeBytes <= 1073741823)
        text = number(freeBytes / 1048576) + QStringLiteral(" MB ");
    else
        text = number(freeBytes / 1073741824) + QStringLiteral(" GB ");
    return QStringLiteral(" Disk free space: ") + text;
}

void TfrmChild::UpdateFreeSpace()
{
    const QString path = Tree1->SelectedPath();
    const QString root = path.isEmpty() ? QString() : driveOfPath(path);
    // Paths with no drive root, and items with no path, clear the panel instead of showing a stale
    // value.
    if (root.isEmpty()) {
        Status1->SetPanelText(2, QString());
        return;
    }
    Status1->SetPanelText(2, FreeSpaceText(GetDiskSpace(root).freeBytes));
}

void TfrmChild::UpdateCaption()
{
    QString caption = Tree1->SelectedPath();
    // Without a path, the caption falls back to the text of the selected tree node.
    if (caption.isEmpty())
        caption = Tree1->SelectedNode().data().toString();
    if (!List1->FileFilter().trimmed().isEmpty())
        caption += QStringLiteral(" (") + List1->FileFilter() + QLatin1Char(')');
    if (!m_exclusionSpecs.isEmpty())
        caption += QStringLiteral(" (Excluded: ") + m_exclusionSpecs.join(QStringLiteral("; ")) +
                   QLatin1Char(')');
    setWindowTitle(caption);
}

void TfrmChild::ApplyOptions(const ExplorerOptions& options)
{
    TPTShellListOptions listOptions = List1->Options();
    // The option hides folders in the list when it is linked to the tree; the flag is set or
    // cleared to match.
    if (options.excludeFolders)
        listOptions |= ptsloHideFoldersWhenLinkedToTree;
    else
        listOptions &= TPTShellListOptions(~ptsloHideFoldersWhenLinkedToTree);
    Guarded([&] { List1->SetOptions(listOptions); });
    List1->SetGridLines(options.gridLines);
    Combo1->setFont(options.font);
    Tree1->setFont(options.font);
    List1->setFont(options.font);
    // The text colour is set only when a valid colour is given; the four widgets then keep their
    // own palettes with just Text changed.
    if (options.fontColor.isValid())
        for (QWidget* control : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Tree1),
                                 static_cast<QWidget*>(List1->DetailsView()),
                                 static_cast<QWidget*>(List1->IconView())}) {
            QPalette palette = control->palette();
            palette.setColor(QPalette::Text, options.fontColor);
            control->setPalette(palette);
        }
}

void TfrmChild::ApplyFileFilters(const QString& includeText, const QString& excludeText)
{
    // Compared before SetFileFilter changes the list's filter, which the fill decision below
    // depends on.
    const bool filterChanged = includeText != List1->FileFilter();
    m_exclusionSpecs.clear();
    if (!excludeText.isEmpty()) {
        QStringList pieces = excludeText.split(QLatin1Char(';'));
        // A trailing ';' does not add an empty spec: "*.tmp; *.bak;" gives "*.tmp" and "*.bak".
        if (excludeText.endsWith(QLatin1Char(';')))
            pieces.removeLast();
        for (const QString& piece : pieces)
            m_exclusionSpecs.append(piece.trimmed());
    }
    Guarded([&] {
        // A changed filter refills the list by itself; one fill is enough.
        List1->SetFileFilter(includeText);
        if (!filterChanged || !(List1->Options() & ptsloAutoFill))
            List1->FillList();
    });
    UpdateCaption();
}

void TfrmChild::List1Compare(TPTShListData* first, TPTShListData* second, int& compare)
{
    // Items are ordered by extension alone, using the case-folding comparison above.
    compare = compareUpperExtensions(first->Path(), second->Path());
}

void TfrmChild::List1ColumnRightClick(int column)
{
    // Right-clicking the first column sorts by it; other columns do nothing.
    if (column == 0)
        List1->SetSort(0);
}

void TfrmChild::Tree1Enter()
{
    // With the tree focused, file commands are disabled and only zipping stays available. The
    // selection panel and the shared total are cleared.
    for (const char* name :
         {"OpenWithAssociate1", "ChangeDateTime1", "Encrypt1", "Decrypt1", "Destroy1"})
        setCommandEnabled(name, false);
    setCommandEnabled("actZip", true);
    setCommandEnabled("actUnzip", false);
    setCommandEnabled("actConvert", false);
    Status1->SetPanelText(1, QString());
    s_selectedSize = 0;
}

void TfrmChild::List1Enter()
{
    // Focusing the list enables all file commands at once; List1SelectItem narrows unzip and
    // convert as items are selected.
    for (const char* name : {"OpenWithAssociate1", "ChangeDateTime1", "Encrypt1", "Decrypt1",
                             "Destroy1", "actZip", "actUnzip", "actConvert"})
        setCommandEnabled(name, true);
    s_selectedSize = 0;
}

void TfrmChild::Combo1Enter()
{
    // The combo has no file selection, so every file command is disabled; the shared total is
    // kept.
    for (const char* name : {"OpenWithAssociate1", "ChangeDateTime1", "Encrypt1", "Decrypt1",
                             "Destroy1", "actZip", "actUnzip", "actConvert"})
        setCommandEnabled(name, false);
    Status1->SetPanelText(1, QString());
}

void TfrmChild::List1Exit()
{
    // Leaving the list resets the shared total but leaves the selection panel's text as it was.
    s_selectedSize = 0;
}
