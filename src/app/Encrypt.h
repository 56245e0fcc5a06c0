#pragma once

#include "app/ModalDialog.h"
#include "tools/FileCipher.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TPTShellTree;
class ToolRun;

// Encrypts or decrypts the selected files with a pass phrase, writing each result under the
// same name into a destination folder chosen in a folder tree. The sources are never changed.
class TfrmEncrypt : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmEncrypt(QWidget* parent);
    void reject() override;

    // Sets the mode's captions, the source folder and the names of the files in it; the
    // destination tree goes to the drive root of the source folder and the pass phrase is
    // emptied.
    void prepare(CipherMode mode, const QString& sourceFolder, const QStringList& names);
    // Checks the input, runs every file and shows the summary; the dialog stays open when a
    // check fails.
    void cmdOKClick();

    QLabel* lblSourceFolder = nullptr;
    TPTShellTree* treeDest = nullptr;
    QGroupBox* grpSource = nullptr;
    QListWidget* lstFiles = nullptr;
    QLabel* lblKey = nullptr;
    QLineEdit* txtKey = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QGroupBox* grpNote = nullptr;

protected:
    void createControls() override;

private:
    // Captions, note and height for the current mode.
    void showMode();
    // The destination tree's folder, empty when its first node or a virtual folder is selected.
    QString destinationFolder() const;
    void setInputsEnabled(bool enabled);

    CipherMode m_mode = CipherMode::Encrypt;
    QString m_sourceFolder;
    ToolRun* m_run = nullptr;
};
