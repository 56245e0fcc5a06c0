/*
 * Lets the user encrypt or decrypt a list of files into a folder picked in a shell tree. Before
 * each use, prepare stores the mode and source folder, builds the controls if needed and relabels
 * them through showMode. It then fills the file list. cmdOKClick checks the inputs with
 * checkCipherRun and builds full source paths. It runs runFileCipher through the ToolRun owned by
 * the dialog, with the inputs disabled, then shows a summary and accepts. While a run is going,
 * reject cancels it instead of closing.
 */
#include "Encrypt.h"

#include "app/ToolRun.h"
#include "platform/MsgBox.h"
#include "platform/Utility.h"
#include "platform/Volumes.h"
#include "shell/ShellTree.h"
#include "tools/ToolTexts.h"
#include "widgets/DesignScale.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The ToolRun is parented to the dialog, so it lives exactly as long as the dialog.
TfrmEncrypt::TfrmEncrypt(QWidget* parent)
    : TfrmModalDialog(parent, QStringLiteral("frmEncrypt"),
                      CipherTexts::windowCaption(CipherMode::Encrypt), {543, 394}),
      m_run(new ToolRun(this))
{}

void TfrmEncrypt::createControls()
{
    auto* sourceLabel = new QLabel(ToolTexts::sourceFolderLabel, this);
    lblSourceFolder = new QLabel(this);
    lblSourceFolder->setObjectName(QStringLiteral("lblSourceFolder"));

    auto* destination = new QGroupBox(ToolTexts::selectDestinationGroup, this);
    destination->setObjectName(QStringLiteral("GroupBox1"));
    treeDest = new TPTShellTree(destination);
    treeDest->setObjectName(QStringLiteral("treeDest"));
    // Folders in the destination tree cannot be renamed in place.
    treeDest->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeDest->setRootIsDecorated(false);
    (new QVBoxLayout(destination))->addWidget(treeDest);

    grpSource = new QGroupBox(this);
    grpSource->setObjectName(QStringLiteral("grpSource"));
    lstFiles = new QListWidget(grpSource);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    // Sorting reorders the names prepare adds, so the files are processed in sorted order, not in
    // the order they were given.
    lstFiles->setSortingEnabled(true);
    (new QVBoxLayout(grpSource))->addWidget(lstFiles);

    lblKey = new QLabel(this);
    lblKey->setObjectName(QStringLiteral("lblKey"));
    txtKey = new QLineEdit(this);
    txtKey->setObjectName(QStringLiteral("txtKey"));
    // The label's mnemonic moves the focus to the pass phrase field.
    lblKey->setBuddy(txtKey);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(ToolTexts::cancelButton, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    grpNote = new QGroupBox(this);
    grpNote->setObjectName(QStringLiteral("grpNote"));
    auto* note = new QLabel(ToolTexts::encryptNote, grpNote);
    note->setWordWrap(true);
    (new QVBoxLayout(grpNote))->addWidget(note);

    auto* source = new QHBoxLayout;
    source->addWidget(sourceLabel);
    source->addWidget(lblSourceFolder, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(destination, 1);
    lists->addWidget(grpSource, 1);
    auto* key = new QHBoxLayout;
    key->addWidget(lblKey);
    key->addWidget(txtKey, 1);
    key->addWidget(cmdOK);
    key->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addLayout(lists, 1);
    layout->addLayout(key);
    layout->addWidget(grpNote);

    connect(cmdOK, &QPushButton::clicked, this, &TfrmEncrypt::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmEncrypt::reject);
    // The key label, OK button and source group were made without text; showMode gives them the
    // captions for the current mode.
    showMode();
}

void TfrmEncrypt::showMode()
{
    // Every caption depends only on m_mode, so calling this again after a mode change relabels the
    // whole dialog.
    setWindowTitle(CipherTexts::windowCaption(m_mode));
    cmdOK->setText(CipherTexts::runButton(m_mode));
    lblKey->setText(CipherTexts::keyLabel(m_mode));
    grpSource->setTitle(CipherTexts::filesGroup(m_mode));
    grpNote->setVisible(m_mode == CipherMode::Encrypt);
    // The hidden note takes no room.
    resize(width(), designScaled(m_mode == CipherMode::Encrypt ? 394 : 337));
}

void TfrmEncrypt::prepare(CipherMode mode, const QString& sourceFolder, const QStringList& names)
{
    m_mode = mode;
    m_sourceFolder = sourceFolder;
    // The controls must exist before showMode and the lines below touch them; m_mode is set first
    // so showMode labels the right mode.
    ensureControls();
    showMode();
    lblSourceFolder->setText(sourceFolder);
    // With an empty source folder, the tree keeps whatever it showed before.
    if (!sourceFolder.isEmpty()) {
        // The tree fills itself once events run; the folder is chosen now.
        if (!treeDest->RootNode().isValid())
            treeDest->FillTree();
        // Selects the drive of the source folder, opens it one level and scrolls back to the
        // tree's first row.
        treeDest->SetCurrentPath(driveOfPath(sourceFolder));
        treeDest->ExpandNode(treeDest->SelectedNode());
        treeDest->scrollTo(treeDest->Model()->index(0, 0));
    }
    treeDest->setFocus();
    txtKey->clear();
    lstFiles->clear();
    lstFiles->addItems(names);
}

QString TfrmEncrypt::destinationFolder() const
{
    // Choosing the tree's first node gives an empty destination, which checkCipherRun then judges.
    if (treeDest->SelectedNode() == treeDest->RootNode())
        return {};
    return treeDest->SelectedPath();
}

void TfrmEncrypt::setInputsEnabled(bool enabled)
{
    // Cancel is left enabled, so it can still reach reject and stop a run.
    for (QWidget* input : {static_cast<QWidget*>(treeDest), static_cast<QWidget*>(txtKey),
                           static_cast<QWidget*>(cmdOK)})
        input->setEnabled(enabled);
}

void TfrmEncrypt::cmdOKClick()
{
    // A second click while a run is going does nothing.
    if (m_run->isRunning())
        return;
    const QString destination = destinationFolder();
    const QString problem = checkCipherRun(m_mode, txtKey->text(), m_sourceFolder, destination);
    if (!problem.isEmpty()) {
        MsgBox(problem, ToolTexts::errorTitle, MsgBoxFlags::IconWarning);
        return;
    }
    QStringList sources;
    // Paths are built from the list's rows, in their sorted order, joining the source folder and
    // each name with AddBackslash.
    for (int row = 0; row < lstFiles->count(); ++row)
        sources << AddBackslash(m_sourceFolder) + lstFiles->item(row)->text();
    // The pass phrase and mode are read into locals, which the lambda captures by reference.
    const QString passPhrase = txtKey->text();
    const CipherMode mode = m_mode;
    CipherResult result;
    const ToolCallbacks callbacks = m_run->callbacks({});
    setInputsEnabled(false);
    m_run->run([&] { result = runFileCipher(mode, passPhrase, sources, destination, callbacks); });
    setInputsEnabled(true);
    // The summary comes from result after run returns. The dialog then closes, even if the run was
    // cancelled partway.
    MsgBox(CipherTexts::summary(m_mode, result.succeeded), {}, MsgBoxFlags::IconInformation);
    accept();
}

void TfrmEncrypt::reject()
{
    // While a run goes on, Cancel and Escape stop it after the current piece; the file being
    // worked on keeps its old destination and the summary counts what was done.
    if (m_run->isRunning())
        m_run->cancel();
    else
        TfrmModalDialog::reject();
}
