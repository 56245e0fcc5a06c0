/*
 * Collects a new extension and a replace-or-add rule for a list of files and runs the group rename
 * through m_run. prepare fills the folder label and the list and empties the extension and the
 * status bar. cmdRenameClick checks the typed extension with prepareExtension and writes back the
 * extension it returns. It then builds full paths from the folder and each listed name and hands
 * them to runGroupRename, with progress shown in the status bar. The rule buttons are set only
 * when the controls are built, and reject does nothing while a run is active.
 */
#include "GroupRename.h"

#include "app/ToolRun.h"
#include "platform/MsgBox.h"
#include "platform/Utility.h"
#include "tools/GroupRename.h"
#include "tools/ToolTexts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmGroupRename::TfrmGroupRename(QWidget* parent)
    : TfrmModalDialog(parent, QStringLiteral("frmGroupRename"), QStringLiteral("Group Rename"),
                      {528, 272}),
      m_run(new ToolRun(this))
{}

void TfrmGroupRename::createControls()
{
    lblFolder = new QLabel(QStringLiteral("Folder:"), this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    auto* files = new QGroupBox(ToolTexts::filesToBeRenamed, this);
    files->setObjectName(QStringLiteral("GroupBox1"));
    lstFiles = new QListWidget(files);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    (new QVBoxLayout(files))->addWidget(lstFiles);

    auto* label = new QLabel(ToolTexts::newExtensionLabel, this);
    txtExt = new QLineEdit(this);
    txtExt->setObjectName(QStringLiteral("txtExt"));
    label->setBuddy(txtExt);
    auto* options = new QGroupBox(ToolTexts::optionsGroup, this);
    options->setObjectName(QStringLiteral("grpOptions"));
    optReplace = new QRadioButton(ToolTexts::replaceExtension, options);
    optAdd = new QRadioButton(ToolTexts::addExtension, options);
    optReplace->setChecked(true);
    auto* optionLayout = new QVBoxLayout(options);
    optionLayout->addWidget(optReplace);
    optionLayout->addWidget(optAdd);

    cmdRename = new QPushButton(ToolTexts::renameButton, this);
    cmdRename->setObjectName(QStringLiteral("cmdRename"));
    cmdRename->setDefault(true);
    cmdCancel = new QPushButton(ToolTexts::cancelButton, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Status1 = new QStatusBar(this);
    Status1->setObjectName(QStringLiteral("Status1"));
    Status1->setSizeGripEnabled(false);

    auto* right = new QVBoxLayout;
    right->addWidget(label);
    right->addWidget(txtExt);
    right->addWidget(options);
    right->addStretch();
    right->addWidget(cmdRename);
    right->addWidget(cmdCancel);
    auto* middle = new QHBoxLayout;
    middle->addWidget(files, 1);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addLayout(middle, 1);
    layout->addWidget(Status1);

    connect(cmdRename, &QPushButton::clicked, this, &TfrmGroupRename::cmdRenameClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmGroupRename::reject);
}

void TfrmGroupRename::prepare(const QString& folder, const QStringList& names)
{
    ensureControls();
    m_folder = folder;
    lblFolder->setText(folder);
    txtExt->clear();
    lstFiles->clear();
    lstFiles->addItems(names);
    Status1->clearMessage();
}

void TfrmGroupRename::cmdRenameClick()
{
    // A click during a run is dropped, so only one rename runs at a time.
    if (m_run->isRunning())
        return;
    const ExtensionInput input = prepareExtension(txtExt->text());
    // A non-empty error refuses the input: the message is shown and the dialog stays open with the
    // list untouched.
    if (!input.error.isEmpty()) {
        MsgBox(input.error, ToolTexts::errorTitle, MsgBoxFlags::IconWarning);
        return;
    }
    txtExt->setText(input.extension);
    QStringList paths;
    for (int row = 0; row < lstFiles->count(); ++row)
        paths << AddBackslash(m_folder) + lstFiles->item(row)->text();
    const ExtensionRule rule = optAdd->isChecked() ? ExtensionRule::Add : ExtensionRule::Replace;
    // Rename stays disabled for the run and is enabled again before the dialog accepts. The code
    // relies on run returning only when renaming has ended.
    cmdRename->setEnabled(false);
    const ToolCallbacks callbacks =
        m_run->callbacks([this](const QString& text) { Status1->showMessage(text); });
    m_run->run([&] { runGroupRename(paths, input.extension, rule, callbacks); });
    cmdRename->setEnabled(true);
    accept();
}

void TfrmGroupRename::reject()
{
    // Renaming is not interrupted halfway: the files done so far and the message order
    // would no longer match what the user saw.
    if (!m_run->isRunning())
        TfrmModalDialog::reject();
}
