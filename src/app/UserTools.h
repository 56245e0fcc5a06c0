#pragma once

#include "app/ModalDialog.h"

class QFileDialog;
class QPushButton;
class QTableWidget;
class TfrmMain;

// Configures the nine user tools of the Tools menu in a grid of descriptions and commands.
class TfrmUserTools : public TfrmModalDialog
{
    Q_OBJECT
public:
    static constexpr int ToolCount = 9;

    explicit TfrmUserTools(TfrmMain* main);

    void cmdOKClick();
    void cmdBrowseClick();
    void cmdDeleteClick();

    // Rows 0 to 8 of the grid are the tools 1 to 9; the header row carries the titles.
    QTableWidget* Grid1 = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QFileDialog* OpenDialog1 = nullptr; // made when first needed

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);

    TfrmMain* m_main;
};
