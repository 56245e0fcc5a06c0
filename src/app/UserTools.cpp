/*
 * Edits the ToolCount user-tool slots in a two-column grid and stores each row as a "UserToolN"
 * setting, with N counting from one. Each showing sizes the columns and rows to the grid and loads
 * the stored slots. OK checks that every row has both cells filled or neither. It then writes
 * every row joined by the separator and rebuilds the main window's tools menu. Browse puts a
 * chosen file into the current row's command cell. Delete removes the current row and adds an
 * empty row at the end.
 */
#include "UserTools.h"

#include "app/MainForm.h"
#include "app/UserToolText.h"
#include "platform/MsgBox.h"
#include "settings/TPFormSettings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QPushButton* button(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QString settingName(int row)
{
    // Row 0 maps to "UserTool1".
    return QStringLiteral("UserTool%1").arg(row + 1);
}
} // namespace

TfrmUserTools::TfrmUserTools(TfrmMain* main)
    : TfrmModalDialog(main, QStringLiteral("frmUserTools"), QStringLiteral("User Tools"),
                      {611, 300}),
      m_main(main)
{}

void TfrmUserTools::createControls()
{
    Grid1 = new QTableWidget(ToolCount, 2);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Command")});
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setTabKeyNavigation(true);
    cmdBrowse = button("cmdBrowse", QStringLiteral("&Browse"));
    cmdDelete = button("cmdDelete", QStringLiteral("&Delete"));
    cmdOK = button("cmdOK", QStringLiteral("OK"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBrowse);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid1, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &TfrmUserTools::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBrowse, &QPushButton::clicked, this, &TfrmUserTools::cmdBrowseClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmUserTools::cmdDeleteClick);
    fixSize();
}

void TfrmUserTools::showEvent(QShowEvent* event)
{
    TfrmModalDialog::showEvent(event);
    FormActivate();
}

void TfrmUserTools::FormActivate()
{
    // Splits the viewport 40 to 60; for example, a width of 505 leaves 500, giving columns of 200
    // and 300.
    const int width = Grid1->viewport()->width() - 5;
    Grid1->setColumnWidth(0, qRound(width * 0.4));
    Grid1->setColumnWidth(1, qRound(width * 0.6));
    // The grid's height less 15 is shared by ToolCount rows plus one row's worth for the header.
    Grid1->verticalHeader()->setDefaultSectionSize((Grid1->height() - 15) / (ToolCount + 1));
    for (int row = 0; row < ToolCount; ++row) {
        const QString tool = m_main->settings()->SettingByName(settingName(row)).AsString();
        // An empty slot keeps what its cells held.
        if (tool.isEmpty())
            continue;
        setCellText(row, 0, UserToolText::description(tool));
        setCellText(row, 1, UserToolText::command(tool));
    }
    Grid1->setCurrentCell(0, 0);
}

QString TfrmUserTools::cellText(int row, int column) const
{
    const QTableWidgetItem* cell = Grid1->item(row, column);
    // A cell never edited has no item and reads as empty.
    return cell ? cell->text() : QString();
}

void TfrmUserTools::setCellText(int row, int column, const QString& text)
{
    // Creates the item the first time a cell gets text.
    if (QTableWidgetItem* cell = Grid1->item(row, column))
        cell->setText(text);
    else
        Grid1->setItem(row, column, new QTableWidgetItem(text));
}

void TfrmUserTools::cmdOKClick()
{
    // The editor may still hold the text being typed.
    Grid1->setCurrentItem(nullptr);
    for (int row = 0; row < ToolCount; ++row)
        if (cellText(row, 0).isEmpty() != cellText(row, 1).isEmpty()) {
            MsgBox(QStringLiteral("You have entered one or more tools with\n"
                                  "either the description or command blank"),
                   QStringLiteral("Error"), MsgBoxFlags::IconWarning);
            return;
        }
    // An empty row is stored as the separator alone, a one-character text that
    // UserToolText::isEmptySlot reads as empty.
    for (int row = 0; row < ToolCount; ++row)
        m_main->settings()
            ->SettingByName(settingName(row))
            .setAsString(UserToolText::join(cellText(row, 0), cellText(row, 1)));
    m_main->BuildUserToolsMenu();
    accept();
}

void TfrmUserTools::cmdBrowseClick()
{
    const int row = Grid1->currentRow();
    // With no current row, there is nothing to put a command into.
    if (row < 0)
        return;
    // Made on first use: it sets up a file system model, too slow for the start.
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this);
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
        OpenDialog1->setFileMode(QFileDialog::ExistingFile);
        OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    }
    // Cancel, or no file chosen, leaves the cell as it was.
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    setCellText(row, 1, OpenDialog1->selectedFiles().first());
}

void TfrmUserTools::cmdDeleteClick()
{
    const int row = Grid1->currentRow();
    if (row < 0)
        return;
    // Later tools move up one row; setRowCount restores ToolCount rows with a blank row at the
    // end. Nothing is stored until OK.
    Grid1->removeRow(row);
    Grid1->setRowCount(ToolCount);
}
