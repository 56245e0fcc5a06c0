/*
 * Lets the user edit the list options, the preview size limit and two fonts, and writes them to
 * the main window's settings only on Save. Each showing reloads the controls from the main
 * window's font and the stored settings, through showEvent and then FormActivate. The two font
 * labels then hold the chosen fonts and colours in their own font and palette until cmdSaveClick
 * reads them back. Both Change buttons share one font dialog that is built on first use. Save
 * applies the listing font to the main window and stores the preview font and options. It then
 * reapplies the options to every explorer window, and refills their lists only when the
 * exclude-folders choice differs from the one loaded at showing.
 */
#include "Options.h"

#include "app/MainForm.h"
#include "explorer/Child.h"
#include "settings/TPFormSettings.h"
#include "shell/ShellGuard.h"
#include "shell/ShellList.h"
#include "shell/ShellTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Colours are stored as red, green and blue bytes from the lowest up.
QColor colorOfSetting(int value)
{
    // Unpacks one byte per channel; for example 0x0080FF gives red 255, green 128 and blue 0.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

int settingOfColor(const QColor& color)
{
    // The inverse of colorOfSetting; alpha is not stored, so only opaque colours survive a round
    // trip.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor textColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::Text);
}

// A font label shows its caption in its font and colour.
void showFont(QLabel* label, const QFont& font, const QColor& color)
{
    label->setFont(font);
    // Both roles are set: QLabel paints with WindowText, while textColor() reads Text back on
    // Change and Save. The label's palette is where the chosen colour lives until Save.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    label->setText(TfrmOptions::FontCaption(font));
}

QLabel* fontLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // Two lines high, so a caption that wraps onto a second line still fits.
    label->setMinimumHeight(2 * label->fontMetrics().height());
    return label;
}

QPushButton* button(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    // Without auto-default, giving a button focus does not make it the one Enter presses.
    button->setAutoDefault(false);
    return button;
}
} // namespace

// m_main must outlive the dialog; every method reads fonts and settings through it.
TfrmOptions::TfrmOptions(TfrmMain* main)
    : TfrmModalDialog(main, QStringLiteral("frmOptions"), QStringLiteral("Options"), {331, 358}),
      m_main(main)
{}

void TfrmOptions::createControls()
{
    GroupBox1 = new QGroupBox(QStringLiteral(" General "), this);
    chkGridLines = new QCheckBox(QStringLiteral("Show grid lines on file listing"));
    chkGridLines->setObjectName(QStringLiteral("chkGridLines"));
    chkExcludeFolders = new QCheckBox(QStringLiteral("Exclude folders from file listing"));
    chkExcludeFolders->setObjectName(QStringLiteral("chkExcludeFolders"));
    Label2 = new QLabel(QStringLiteral("Maximum file size to preview (KB)"));
    Label2->setWordWrap(true);
    txtMaxPreview = new QSpinBox;
    txtMaxPreview->setObjectName(QStringLiteral("txtMaxPreview"));
    // A stored value outside 100 to 100000 is clamped by QSpinBox when FormActivate loads it; 1000
    // shows only until then.
    txtMaxPreview->setRange(100, 100000);
    txtMaxPreview->setSingleStep(100);
    txtMaxPreview->setValue(1000);
    auto* general = new QGridLayout(GroupBox1);
    general->addWidget(chkGridLines, 0, 0, 1, 2);
    general->addWidget(chkExcludeFolders, 1, 0, 1, 2);
    general->addWidget(Label2, 2, 0);
    general->addWidget(txtMaxPreview, 2, 1);

    Group1 = new QGroupBox(QStringLiteral(" Fonts "), this);
    Label1 = new QLabel(QStringLiteral("File & folder listings"));
    lblExpFont = fontLabel("lblExpFont");
    cmdChildFont = button("cmdChildFont", QStringLiteral("Change"));
    Label3 = new QLabel(QStringLiteral("Preview window"));
    lblPrevFont = fontLabel("lblPrevFont");
    cmdPrevFont = button("cmdPrevFont", QStringLiteral("Change"));
    auto* fonts = new QGridLayout(Group1);
    fonts->addWidget(Label1, 0, 0, 1, 2);
    fonts->addWidget(lblExpFont, 1, 0);
    fonts->addWidget(cmdChildFont, 1, 1, Qt::AlignTop);
    fonts->addWidget(Label3, 2, 0, 1, 2);
    fonts->addWidget(lblPrevFont, 3, 0);
    fonts->addWidget(cmdPrevFont, 3, 1, Qt::AlignTop);
    // Only the label column stretches, so the Change buttons stay at their natural width.
    fonts->setColumnStretch(0, 1);

    cmdSave = button("cmdSave", QStringLiteral("&Save"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(Group1);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(cmdChildFont, &QPushButton::clicked, this, &TfrmOptions::cmdChildFontClick);
    connect(cmdPrevFont, &QPushButton::clicked, this, &TfrmOptions::cmdPrevFontClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmOptions::cmdSaveClick);
    // Esc rejects the dialog as Cancel does.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    fixSize();
}

QString TfrmOptions::FontCaption(const QFont& font)
{
    // pointSize() is -1 for a font sized in pixels; QFontInfo then gives the point size it
    // resolves to.
    const int points = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    return QStringLiteral("%1, %2 points").arg(font.family()).arg(points);
}

void TfrmOptions::showEvent(QShowEvent* event)
{
    TfrmModalDialog::showEvent(event);
    // The controls are reloaded on every showing, so edits left behind by Cancel are gone the next
    // time.
    FormActivate();
}

void TfrmOptions::FormActivate()
{
    // The listing font and its colour come from the main window's font and Text role.
    showFont(lblExpFont, m_main->font(), textColor(m_main));
    QFont preview;
    QColor previewColor;
    savedPreviewFont(preview, previewColor);
    showFont(lblPrevFont, preview, previewColor);
    TPFormSettings* settings = m_main->settings();
    chkGridLines->setChecked(settings->SettingByName(QStringLiteral("GridLines")).AsBoolean());
    // Remembered so that Save can tell whether the lists need refilling.
    m_startExcludeFolders = settings->SettingByName(QStringLiteral("ExcludeFolders")).AsBoolean();
    chkExcludeFolders->setChecked(m_startExcludeFolders);
    txtMaxPreview->setValue(settings->SettingByName(QStringLiteral("MaxPreviewSize")).AsInteger());
    chkGridLines->setFocus();
}

void TfrmOptions::savedPreviewFont(QFont& font, QColor& color) const
{
    TPFormSettings* settings = m_main->settings();
    // Starts from the application font with every style cleared and black text; this is the result
    // whenever no family name is stored.
    font = QApplication::font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    color = Qt::black;
    const QString name = settings->SettingByName(QStringLiteral("PreviewFontName")).AsString();
    // With no stored name, the stored size, bold, italic and colour are ignored as well.
    if (name.isEmpty())
        return;
    font.setFamily(name);
    // A size of zero or less keeps the application font's size.
    if (const int size = settings->SettingByName(QStringLiteral("PreviewFontSize")).AsInteger();
        size > 0)
        font.setPointSize(size);
    font.setBold(settings->SettingByName(QStringLiteral("PreviewFontBold")).AsBoolean());
    font.setItalic(settings->SettingByName(QStringLiteral("PreviewFontItalic")).AsBoolean());
    color = colorOfSetting(settings->SettingByName(QStringLiteral("PreviewFontColor")).AsInteger());
}

bool TfrmOptions::chooseFont(QFont& font)
{
    // Made on first use: filling its lists reads every installed font, too slow for the start.
    if (!FontDialog1) {
        // Parented to the dialog, so one instance lives as long as the dialog and is reused;
        // setCurrentFont below resets it each time.
        FontDialog1 = new QFontDialog(this);
        FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
        FontDialog1->setOption(QFontDialog::DontUseNativeDialog);
    }
    FontDialog1->setCurrentFont(font);
    // On Cancel, font is left untouched and the caller keeps its label as it was.
    if (FontDialog1->exec() != QDialog::Accepted)
        return false;
    font = FontDialog1->selectedFont();
    return true;
}

void TfrmOptions::cmdChildFontClick()
{
    // The tree carries the listing font; with no explorer window open, the label's own.
    QFont font = m_main->Tree1 ? m_main->Tree1->font() : lblExpFont->font();
    // The font dialog picks no colour, so the label keeps the current colour.
    const QColor color = m_main->Tree1 ? textColor(m_main->Tree1) : textColor(lblExpFont);
    if (chooseFont(font))
        showFont(lblExpFont, font, color);
}

void TfrmOptions::cmdPrevFontClick()
{
    // Opens on the stored preview font and keeps the stored colour, not the label's current ones.
    QFont font;
    QColor color;
    savedPreviewFont(font, color);
    if (chooseFont(font))
        showFont(lblPrevFont, font, color);
}

void TfrmOptions::cmdSaveClick()
{
    // Save reads the label, so a Change that was cancelled leaves the main window's font as it
    // was.
    m_main->setFont(lblExpFont->font());
    QPalette palette = m_main->palette();
    palette.setColor(QPalette::Text, textColor(lblExpFont));
    palette.setColor(QPalette::WindowText, textColor(lblExpFont));
    m_main->setPalette(palette);

    TPFormSettings* settings = m_main->settings();
    const QFont preview = lblPrevFont->font();
    settings->SettingByName(QStringLiteral("PreviewFontName")).setAsString(preview.family());
    // QFontInfo resolves a pixel-sized font, so a positive point size is always stored.
    settings->SettingByName(QStringLiteral("PreviewFontSize"))
        .setAsInteger(QFontInfo(preview).pointSize());
    settings->SettingByName(QStringLiteral("PreviewFontColor"))
        .setAsInteger(settingOfColor(textColor(lblPrevFont)));
    settings->SettingByName(QStringLiteral("PreviewFontBold")).setAsBoolean(preview.bold());
    settings->SettingByName(QStringLiteral("PreviewFontItalic")).setAsBoolean(preview.italic());
    settings->SettingByName(QStringLiteral("GridLines")).setAsBoolean(chkGridLines->isChecked());
    settings->SettingByName(QStringLiteral("ExcludeFolders"))
        .setAsBoolean(chkExcludeFolders->isChecked());
    settings->SettingByName(QStringLiteral("MaxPreviewSize")).setAsInteger(txtMaxPreview->value());
    // Every explorer window takes the new fonts now. A list keeps the folders it shows when
    // only its option changes, so a changed exclude-folders option refills every list.
    const bool refill = chkExcludeFolders->isChecked() != m_startExcludeFolders;
    for (TfrmChild* child : m_main->explorerWindows()) {
        // Each explorer window is given the new options before its list is refilled.
        m_main->ApplyOptions(child);
        if (refill)
            Guarded([child] { child->List1->FillList(); });
    }
    // Closes the dialog as accepted only after every setting has been written.
    accept();
}
