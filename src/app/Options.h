#pragma once

#include "app/ModalDialog.h"

#include <QColor>
#include <QFont>

class QCheckBox;
class QFontDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TfrmMain;

// The application options: list options, preview limit and fonts. The two font labels hold
// the chosen fonts until Save; Cancel writes nothing.
class TfrmOptions : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(TfrmMain* main);

    // "<name>, <size> points".
    static QString FontCaption(const QFont& font);

    void cmdChildFontClick();
    void cmdPrevFontClick();
    void cmdSaveClick();

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkGridLines = nullptr;
    QCheckBox* chkExcludeFolders = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* txtMaxPreview = nullptr;
    QGroupBox* Group1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblExpFont = nullptr;
    QPushButton* cmdChildFont = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblPrevFont = nullptr;
    QPushButton* cmdPrevFont = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QFontDialog* FontDialog1 = nullptr; // made when first needed

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    // The preview font the settings hold, the desktop font while none is stored.
    void savedPreviewFont(QFont& font, QColor& color) const;
    // Asks for a font starting from the given one; true when the user confirmed.
    bool chooseFont(QFont& font);

    TfrmMain* m_main;
    // The exclude-folders option when this showing began.
    bool m_startExcludeFolders = false;
};
