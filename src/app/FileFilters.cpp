/*
 * Builds the filter dialog's two editable boxes and hands their texts to the active explorer
 * window on OK. createControls lays out the labels, the boxes and the OK/Cancel row, and showEvent
 * puts focus in the include box each time the dialog appears. cmdOKClick first lists each
 * non-empty text at the top of its box's dropdown. It then passes both texts to ApplyFileFilters
 * when the main window has an active child, and it accepts whether or not one is active.
 * clearTexts empties the edit texts only once the controls exist.
 */
#include "FileFilters.h"

#include "app/MainForm.h"
#include "explorer/Child.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QComboBox* textCombo(const char* name)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    // OK keeps the list; Enter only confirms.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QLabel* wrappedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// Lists a confirmed text at the top, also when it is listed already; the box keeps it.
void remember(QComboBox* combo)
{
    const QString text = combo->currentText();
    if (text.isEmpty())
        return;
    // setEditText writes the confirmed text back, so the box shows it whatever item the insert
    // left current.
    combo->insertItem(0, text);
    combo->setEditText(text);
}
} // namespace

TfrmFileFilters::TfrmFileFilters(TfrmMain* main)
    : TfrmModalDialog(main, QStringLiteral("frmFileFilters"), QStringLiteral("Select File Filters"),
                      {281, 262}),
      m_main(main)
{}

void TfrmFileFilters::createControls()
{
    Label1 = new QLabel(QStringLiteral("Include only files matching these specs:"));
    cboFilter = textCombo("cboFilter");
    Label4 = new QLabel(QStringLiteral("Exclude files matching these specs:"));
    cboExclude = textCombo("cboExclude");
    Label2 = wrappedLabel(QStringLiteral(
        "To enter mutliple file specs,separate with semicolons (example: *.exe;*.dll)."));
    Label3 = wrappedLabel(QStringLiteral("To include all files, leave both blank."));
    QHBoxLayout* buttons = okCancelRow(cmdOK, cmdCancel);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(cboFilter),
                             static_cast<QWidget*>(Label4), static_cast<QWidget*>(cboExclude),
                             static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3)})
        layout->addWidget(control);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &TfrmFileFilters::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    fixSize();
}

void TfrmFileFilters::showEvent(QShowEvent* event)
{
    TfrmModalDialog::showEvent(event);
    cboFilter->setFocus();
}

void TfrmFileFilters::cmdOKClick()
{
    remember(cboFilter);
    remember(cboExclude);
    // With no active explorer window nothing is applied, but both texts are still listed and the
    // dialog still closes.
    if (m_main->activeChild)
        m_main->activeChild->ApplyFileFilters(cboFilter->currentText(), cboExclude->currentText());
    accept();
}

void TfrmFileFilters::clearTexts()
{
    // Boxes not made yet hold no text.
    if (!hasControls())
        return;
    cboFilter->setEditText(QString());
    cboExclude->setEditText(QString());
}
