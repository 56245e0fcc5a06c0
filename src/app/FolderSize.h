#pragma once

#include "app/ModalDialog.h"

class FolderSizeModel;
class QLabel;
class QPrinter;
class QPushButton;
class QStatusBar;
class QTableView;
class QTableWidget;
class ToolRun;

// Reports the files and bytes in a folder and every folder below it, with subfolder totals,
// sorted by a click on a column header, printable and exportable as comma-separated text.
// The scan runs on a worker thread when the dialog is shown; a press on the status bar's
// " Cancel" panel (or Escape) ends it with an empty report.
class TfrmFolderSize : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmFolderSize(QWidget* parent);
    void reject() override;

    // Empties the dialog for a new report over a folder; the scan starts once it is shown.
    void prepare(const QString& folder);
    // Sorts by a column as a header click does.
    void sortByColumn(int column);
    // Writes the report as comma-separated text; false (with a message shown) on failure.
    bool exportCsv(const QString& path);
    // Prints the report with the dialog's caption as the title.
    void print(QPrinter& printer);
    // The progress text of panel 0.
    QString statusText() const;

    QTableView* Grid1 = nullptr;
    QTableWidget* Grid2 = nullptr;
    QStatusBar* Status1 = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;

signals:
    // A scan has ended, complete or cancelled.
    void scanFinished();

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scan();
    void setColumnWidths();
    void showTotals();
    void cmdPrintClick();
    void cmdExportClick();

    FolderSizeModel* m_model = nullptr;
    QLabel* m_progressPanel = nullptr;
    QLabel* m_cancelPanel = nullptr;
    ToolRun* m_run = nullptr;
    QString m_folder;
    bool m_scanPending = false;
};
