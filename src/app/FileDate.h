#pragma once

#include "app/ModalDialog.h"

#include <QList>

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class ToolRun;
struct SelectedFile;

// Sets the last-modified time of the selected files to one chosen moment. The date field
// keeps the last date entered; the time field shows the current time each time the dialog
// becomes active.
class TfrmFileDate : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmFileDate(QWidget* parent);
    void reject() override;

    // Fills the dialog for a folder and the selected files in it.
    void prepare(const QString& folder, const QList<SelectedFile>& files);
    // Applies the chosen moment to every listed file and closes the dialog; a moment that
    // has no packed file date is refused with a message and the dialog stays open.
    void cmdOKClick();

    QLabel* lblFolder = nullptr;
    QTreeWidget* lstFiles = nullptr;
    QDateEdit* txtDate = nullptr;
    QTimeEdit* txtTime = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_paths;
    ToolRun* m_run = nullptr;
};
