// The main window's file tools: folder sizes, encrypt and decrypt, group rename, file dates
// and destroy, each on the active explorer window's folder and selection.
#include "MainForm.h"

#include "app/Encrypt.h"
#include "app/ExplorerSelection.h"
#include "app/FileDate.h"
#include "app/FolderSize.h"
#include "app/GroupRename.h"
#include "app/ToolRun.h"
#include "platform/MsgBox.h"
#include "shell/ShellList.h"
#include "shell/ShellTree.h"
#include "tools/DestroyFiles.h"
#include "tools/ToolTexts.h"

#include <QApplication>

void TfrmMain::FolderSizes1Click()
{
    if (!activeChild || !frmFolderSize)
        return;
    frmFolderSize->prepare(Tree1->SelectedPath());
    frmFolderSize->exec();
}

namespace {
void openCipherDialog(TfrmMain& main, CipherMode mode)
{
    if (!main.activeChild || !main.frmEncrypt)
        return;
    main.frmEncrypt->prepare(mode, main.Tree1->SelectedPath(),
                             fileNames(selectedFiles(main.List1)));
    main.frmEncrypt->exec();
}
} // namespace

void TfrmMain::Encrypt1Click()
{
    openCipherDialog(*this, CipherMode::Encrypt);
}

void TfrmMain::Decrypt1Click()
{
    openCipherDialog(*this, CipherMode::Decrypt);
}

void TfrmMain::GroupRename1Click()
{
    if (!activeChild || !frmGroupRename)
        return;
    frmGroupRename->prepare(Tree1->SelectedPath(), fileNames(selectedFiles(List1)));
    frmGroupRename->exec();
}

void TfrmMain::ChangeDateTime1Click()
{
    if (!activeChild || !frmFileDate)
        return;
    frmFileDate->prepare(Tree1->SelectedPath(), selectedFiles(List1));
    if (frmFileDate->exec() == QDialog::Accepted && List1)
        List1->RefreshList();
}

void TfrmMain::Destroy1Click()
{
    if (!activeChild)
        return;
    const QStringList files = filePaths(selectedFiles(List1));
    if (MsgBox(destroyQuestion(files.size(), copyOnWriteFileSystems(files)),
               ToolTexts::confirmTitle,
               MsgBoxFlags::YesNo | MsgBoxFlags::IconWarning) != MsgBoxResult::Yes)
        return;
    ToolRun run;
    DestroyOptions options;
    options.confirmSharedContents = [&run](const QString& path, qint64 otherNames) {
        return run.onUiThread<bool>([&] {
            return MsgBox(sharedContentsQuestion(path, otherNames), ToolTexts::confirmTitle,
                          MsgBoxFlags::YesNo | MsgBoxFlags::IconWarning) == MsgBoxResult::Yes;
        });
    };
    const ToolCallbacks callbacks = run.callbacks({});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    run.run([&] { runDestroy(files, options, callbacks); }, QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}
