#pragma once

#include "app/ModalDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class TfrmMain;

// Chooses the file list's include masks and exclusion specs for the active explorer window.
// The texts belong to the dialog, so every window sees the ones last confirmed or cleared.
class TfrmFileFilters : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmFileFilters(TfrmMain* main);

    void cmdOKClick();
    // Empties both texts; their lists stay.
    void clearTexts();

    QLabel* Label1 = nullptr;
    QComboBox* cboFilter = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cboExclude = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override;

private:
    TfrmMain* m_main;
};
