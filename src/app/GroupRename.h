#pragma once

#include "app/ModalDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class ToolRun;

// Changes the extension of the selected files at once: the current extension is replaced or
// the new one appended. The chosen rule stays from one showing to the next.
class TfrmGroupRename : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmGroupRename(QWidget* parent);
    void reject() override;

    // Fills the dialog for a folder and the names of the files in it to rename; the
    // extension is emptied.
    void prepare(const QString& folder, const QStringList& names);
    // Renames the listed files; closes the dialog unless the extension is missing.
    void cmdRenameClick();

    QLabel* lblFolder = nullptr;
    QListWidget* lstFiles = nullptr;
    QLineEdit* txtExt = nullptr;
    QRadioButton* optReplace = nullptr;
    QRadioButton* optAdd = nullptr;
    QPushButton* cmdRename = nullptr;
    QPushButton* cmdCancel = nullptr;
    QStatusBar* Status1 = nullptr;

protected:
    void createControls() override;

private:
    QString m_folder;
    ToolRun* m_run = nullptr;
};
