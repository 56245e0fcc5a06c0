#pragma once

#include "app/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TfrmMain;

// Moves the active explorer window to a typed folder; a folder it cannot reach leaves the
// window where it was.
class TfrmGoToFolder : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmGoToFolder(TfrmMain* main);

    void cmdOKClick();

    QLabel* Label1 = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override;

private:
    TfrmMain* m_main;
};

// The folder a typed path names: the path itself when it exists, else the one folder whose
// name differs from it only in letter case, else the path unchanged.
QString resolveFolderCase(const QString& path);
