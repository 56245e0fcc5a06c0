/*
 * Asks for a folder path and moves the main window's shell tree to it. The typed text first goes
 * through resolveFolderCase, which matches each part of an absolute path against real folder names
 * regardless of letter case. The tree is then set to the result. When the tree ends up on its
 * first node, the path is taken as unreachable: a message is shown and the previous path restored.
 * The dialog accepts in every case.
 */
#include "GoToFolder.h"

#include "app/MainForm.h"
#include "platform/MsgBox.h"
#include "shell/ShellTree.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGoToFolder::TfrmGoToFolder(TfrmMain* main)
    : TfrmModalDialog(main, QStringLiteral("frmGoToFolder"), QStringLiteral("GoToFolder"),
                      {342, 150}),
      m_main(main)
{}

void TfrmGoToFolder::createControls()
{
    Label1 = new QLabel(QStringLiteral("Enter the full path of the folder to go to\n"
                                       "(i.e., /usr/share):"));
    txtFolder = new QLineEdit;
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    QHBoxLayout* buttons = okCancelRow(cmdOK, cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtFolder);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmGoToFolder::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGoToFolder::showEvent(QShowEvent* event)
{
    TfrmModalDialog::showEvent(event);
    txtFolder->clear();
    txtFolder->setFocus();
}

void TfrmGoToFolder::cmdOKClick()
{
    if (TPTShellTree* tree = m_main->Tree1) {
        const QString previous = tree->SelectedPath();
        tree->SetCurrentPath(resolveFolderCase(txtFolder->text()));
        // A path the tree cannot reach leaves it on its first node.
        if (tree->SelectedNode() == tree->Model()->index(0, 0)) {
            MsgBox(QStringLiteral("This folder does not exist"), QStringLiteral("Error"),
                   MsgBoxFlags::IconWarning);
            tree->SetCurrentPath(previous);
        }
    }
    accept();
}

QString resolveFolderCase(const QString& path)
{
    // Relative paths and paths that already name a folder come back untouched.
    if (!QDir::isAbsolutePath(path) || QFileInfo(path).isDir())
        return path;
    QString resolved = QStringLiteral("/");
    for (const QString& name : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QDir parent(resolved);
        QStringList matches;
        // An exact name wins even when other entries differ from it only in case. Otherwise, e.g.
        // /usr/Share with both share and SHARE present, two matches send the whole path back
        // unchanged.
        if (QFileInfo(parent.filePath(name)).isDir())
            matches = {name};
        else
            for (const QString& entry :
                 parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                if (entry.compare(name, Qt::CaseInsensitive) == 0)
                    matches.append(entry);
        if (matches.size() != 1)
            return path;
        resolved = parent.filePath(matches.first());
    }
    return resolved;
}
