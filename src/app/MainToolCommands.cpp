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

namespace {
// The active explorer window's folder when it is a file-system folder; the tools have
// nothing to work on in a virtual folder.
QString toolFolder(const TfrmMain& main)
{
    // With no active explorer window the result is empty, and every tool below then returns
    // without opening anything.
    return main.activeChild ? main.Tree1->SelectedPath() : QString();
}

// Encrypt and Decrypt share this path; only the mode handed to the single cipher dialog differs.
void openCipherDialog(TfrmMain& main, CipherMode mode)
{
    const QString folder = toolFolder(main);
    if (folder.isEmpty() || !main.frmEncrypt)
        return;
    // The dialog gets bare file names with the folder, while Destroy1Click works on full paths.
    main.frmEncrypt->prepare(mode, folder, fileNames(selectedFiles(main.List1)));
    main.frmEncrypt->exec();
}
} // namespace

void TfrmMain::FolderSizes1Click()
{
    const QString folder = toolFolder(*this);
    if (folder.isEmpty() || !frmFolderSize)
        return;
    frmFolderSize->prepare(folder);
    frmFolderSize->exec();
}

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
    const QString folder = toolFolder(*this);
    if (folder.isEmpty() || !frmGroupRename)
        return;
    frmGroupRename->prepare(folder, fileNames(selectedFiles(List1)));
    frmGroupRename->exec();
}

void TfrmMain::ChangeDateTime1Click()
{
    const QString folder = toolFolder(*this);
    if (folder.isEmpty() || !frmFileDate)
        return;
    frmFileDate->prepare(folder, selectedFiles(List1));
    // The list is refreshed only when the dialog was accepted, so new dates show; List1 is checked
    // because it may be null.
    if (frmFileDate->exec() == QDialog::Accepted && List1)
        List1->RefreshList();
}

void TfrmMain::Destroy1Click()
{
    if (toolFolder(*this).isEmpty())
        return;
    const QStringList files = filePaths(selectedFiles(List1));
    // The question depends on the file count and on whether any file lies on a copy-on-write file
    // system; any answer but Yes stops before anything is destroyed.
    if (MsgBox(destroyQuestion(files.size(), copyOnWriteFileSystems(files)),
               ToolTexts::confirmTitle,
               MsgBoxFlags::YesNo | MsgBoxFlags::IconWarning) != MsgBoxResult::Yes)
        return;
    ToolRun run;
    DestroyOptions options;
    // runDestroy calls this per file with shared contents; run.onUiThread shows the question on
    // the UI thread and hands the answer back.
    options.confirmSharedContents = [&run](const QString& path, qint64 otherNames) {
        return run.onUiThread<bool>([&] {
            return MsgBox(sharedContentsQuestion(path, otherNames), ToolTexts::confirmTitle,
                          MsgBoxFlags::YesNo | MsgBoxFlags::IconWarning) == MsgBoxResult::Yes;
        });
    };
    const ToolCallbacks callbacks = run.callbacks({});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // User input is excluded while runDestroy runs, so no other command can start; the wait cursor
    // covers exactly this span.
    run.run([&] { runDestroy(files, options, callbacks); }, QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}
