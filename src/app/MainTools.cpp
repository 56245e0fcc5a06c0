// The main window's run box, drive buttons, system tools and user tools.
#include "MainForm.h"

#include "app/FileFilters.h"
#include "app/GoToFolder.h"
#include "app/Options.h"
#include "app/UserToolText.h"
#include "app/UserTools.h"
#include "explorer/Child.h"
#include "platform/MsgBox.h"
#include "platform/ProgramStarter.h"
#include "platform/Volumes.h"
#include "settings/TPFormSettings.h"
#include "shell/ShellTree.h"
#include "widgets/ClipboardViewer.h"
#include "widgets/DesignScale.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {
QLabel* captionPanel(const QString& name, const QString& caption, int designWidth)
{
    auto* panel = new QLabel(caption);
    panel->setObjectName(name);
    panel->setMinimumWidth(designScaled(designWidth));
    return panel;
}

// The picture of a drive button by drive type; none for RAM disks and unknown types.
QIcon drivePicture(DriveType type)
{
    QStyle::StandardPixmap which;
    switch (type) {
    case DriveType::Removable:
        which = QStyle::SP_DriveFDIcon;
        break;
    case DriveType::Fixed:
        which = QStyle::SP_DriveHDIcon;
        break;
    case DriveType::CdRom:
        which = QStyle::SP_DriveCDIcon;
        break;
    case DriveType::Remote:
        which = QStyle::SP_DriveNetIcon;
        break;
    default:
        return {};
    }
    return QApplication::style()->standardIcon(which);
}
} // namespace

void TfrmMain::createRunBox()
{
    ToolBar2->addWidget(captionPanel(QStringLiteral("Panel2"), QStringLiteral(" Run: "), 43));
    cboRun = new QComboBox;
    cboRun->setObjectName(QStringLiteral("cboRun"));
    // The list is kept by RunCommand; Enter only runs.
    cboRun->setInsertPolicy(QComboBox::NoInsert);
    cboRun->setFixedWidth(designScaled(240));
    ToolBar2->addWidget(cboRun);
    cmdRun = new QPushButton(QStringLiteral("OK"));
    cmdRun->setObjectName(QStringLiteral("cmdRun"));
    cmdRun->setFixedSize(designScaled(48, 24));
    connect(cmdRun, &QPushButton::clicked, this, &TfrmMain::RunCommand);
    ToolBar2->addWidget(cmdRun);
    QAction* divider = ToolBar2->addSeparator();
    divider->setObjectName(QStringLiteral("sepDrives"));
    ToolBar2->addWidget(captionPanel(QStringLiteral("lblDrives"), QStringLiteral("Drives:"), 49));
    createDriveButtons();
}

void TfrmMain::createRunBoxEditor()
{
    cboRun->setEditable(true);
    connect(cboRun->lineEdit(), &QLineEdit::returnPressed, this, &TfrmMain::RunCommand);
}

void TfrmMain::createDriveButtons()
{
    // Only the mount table is read: a network mount that does not answer cannot hold up the
    // start. Each picture is looked up once, for the first drive of its type.
    QHash<DriveType, QIcon> pictures;
    for (const Volume& volume : currentVolumes()) {
        auto picture = pictures.find(volume.type);
        if (picture == pictures.end())
            picture = pictures.insert(volume.type, drivePicture(volume.type));
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setText(volume.shortName());
        button->setToolTip(volume.mountPoint);
        button->setIcon(*picture);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The picture goes right of the caption.
        button->setLayoutDirection(Qt::RightToLeft);
        button->setMinimumWidth(designScaled(40));
        connect(button, &QToolButton::clicked, this,
                [this, root = volume.root()] { DriveButtonClick(root); });
        ToolBar2->addWidget(button);
        driveButtons.append(button);
    }
}

QString TfrmMain::commandFolder() const
{
    return Tree1 ? Tree1->SelectedPath() : QDir::homePath();
}

void TfrmMain::RunCommand()
{
    const QString command = cboRun->currentText();
    const qsizetype blank = command.indexOf(QLatin1Char(' '));
    const QString program = blank < 0 ? command : command.left(blank);
    const QString parameters = blank < 0 ? QString() : command.mid(blank + 1);
    const QString folder = commandFolder();
    // Pipes, redirections, variables and the like mean something only to the shell.
    static const QRegularExpression shellSyntax(QStringLiteral("[|&;<>`$]"));
    bool started = !command.contains(shellSyntax) && ShellExecuteOpen(program, parameters, folder);
    // Not a program or document: the shell runs the whole text, in a folder that exists.
    if (!started && QFileInfo(folder).isDir())
        started = RunInTerminal(command, folder, true);
    if (!started) {
        MsgBox(QStringLiteral("Unable to run command"), QStringLiteral("Error"),
               MsgBoxFlags::IconWarning);
        return;
    }
    if (cboRun->count() == 0 || cboRun->itemText(0) != command)
        cboRun->insertItem(0, command);
    cboRun->setEditText(command);
}

void TfrmMain::DriveButtonClick(const QString& root)
{
    if (Tree1)
        Tree1->SetCurrentPath(root);
}

void TfrmMain::ClipboardViewer1Click()
{
    if (!m_clipboardViewer) {
        m_clipboardViewer = new TClipboardViewer(this);
        m_clipboardViewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_clipboardViewer->show();
    m_clipboardViewer->raise();
    m_clipboardViewer->activateWindow();
}

void TfrmMain::Calculator1Click()
{
    if (!WinExec(CalculatorProgram()))
        MsgBox(QStringLiteral("Unable to run Calculator"), QStringLiteral("Error"),
               MsgBoxFlags::IconWarning);
}

void TfrmMain::DOSPrompt1Click()
{
    const QString folder = commandFolder();
    if (!OpenTerminal(QFileInfo(folder).isDir() ? folder : QDir::homePath()))
        MsgBox(QStringLiteral("Unable to run DOS prompt"), QStringLiteral("Error"),
               MsgBoxFlags::IconWarning);
}

void TfrmMain::ControlPanel1Click()
{
    // Like the other shell commands of the File and Tools menus, a failure is not reported.
    StartControlPanel();
}

void TfrmMain::BuildUserToolsMenu()
{
    // The menu's own items, whether or not it has been opened yet.
    const QList<QAction*> items = findChild<QMenu*>(QStringLiteral("Tools1"))
                                      ->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    for (int tag = 1; tag <= 9; ++tag) {
        const QString tool =
            PFormSettings1->SettingByName(QStringLiteral("UserTool%1").arg(tag)).AsString();
        for (QAction* item : items) {
            if (item->data().toInt() != tag)
                continue;
            const bool configured = !UserToolText::isEmptySlot(tool);
            item->setVisible(configured);
            if (configured)
                item->setText(
                    QStringLiteral("&%1 %2").arg(tag).arg(UserToolText::description(tool)));
        }
    }
}

void TfrmMain::mnuUserToolClick(int tag)
{
    const QString tool =
        PFormSettings1->SettingByName(QStringLiteral("UserTool%1").arg(tag)).AsString();
    const QString command = UserToolText::command(tool);
    if (!ShellExecuteOpen(command))
        MsgBox(QStringLiteral("Unable to execute command ") + command, QStringLiteral("Error"),
               MsgBoxFlags::IconWarning);
}

void TfrmMain::Options1Click()
{
    frmOptions->exec();
    // Saved or not, every explorer window shows what the options now say.
    for (TfrmChild* child : explorerWindows())
        ApplyOptions(child);
}

void TfrmMain::ConfigureUserTools1Click()
{
    frmUserTools->exec();
}

void TfrmMain::GoToFolder1Click()
{
    if (activeChild)
        frmGoToFolder->exec();
}

void TfrmMain::actFileFilterExecute()
{
    if (activeChild)
        frmFileFilters->exec();
}
