/*
 * Runs a folder-size scan when the dialog is shown and presents the result in a sortable grid with
 * a one-row totals strip beneath it. prepare empties the model, hides the totals, disables the
 * buttons and sets a pending flag. showEvent consumes that flag and queues scan for after the
 * dialog has appeared. scan hands the work to m_run, whose progress callback writes the status
 * panel, and only a run that was not cancelled replaces the report held by FolderSizeModel. Header
 * clicks and resizes drive sorting and the totals strip's widths, and printing and export read
 * that same report.
 */
#include "FolderSize.h"

#include "app/ReportPrinter.h"
#include "app/ToolRun.h"
#include "platform/MsgBox.h"
#include "tools/FolderSizeScan.h"
#include "tools/ToolTexts.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// The report as the grid shows it: one row per folder, columns 0 to 4.
class FolderSizeModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaced only through setReport and reordered only through sortBy, each inside a model reset
    // so attached views reload every row.
    FolderSizeReport report;

    void setReport(FolderSizeReport newReport)
    {
        beginResetModel();
        report = std::move(newReport);
        endResetModel();
    }
    void sortBy(int column)
    {
        beginResetModel();
        report.sortBy(column);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : int(report.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(FolderSizeReport::headers().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column 0 keeps the default alignment; every other column is right-aligned.
        if (role == Qt::TextAlignmentRole)
            return index.column() == 0 ? QVariant()
                                       : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        if (role != Qt::DisplayRole)
            return {};
        // The cell text is the row's display text at the column's position.
        return report.displayRow(index.row()).at(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return FolderSizeReport::headers().at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
};

TfrmFolderSize::TfrmFolderSize(QWidget* parent)
    : TfrmModalDialog(parent, QStringLiteral("frmFolderSize"), QStringLiteral("Folder Sizes"),
                      {782, 418}),
      m_model(new FolderSizeModel(this)), m_run(new ToolRun(this))
{}

void TfrmFolderSize::createControls()
{
    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setModel(m_model);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* header = Grid1->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    header->setFixedHeight(42);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);

    // The totals strip: one row of four cells whose last cell spans Grid1's columns 3 and 4 (see
    // showTotals). Being disabled, it takes no clicks or focus, and it stays hidden until a scan
    // completes.
    Grid2 = new QTableWidget(1, 4, this);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    Grid2->horizontalHeader()->hide();
    Grid2->verticalHeader()->hide();
    Grid2->setFrameShape(QFrame::NoFrame);
    Grid2->setEnabled(false);
    Grid2->setBackgroundRole(QPalette::Midlight);
    // Exactly one default row high and without scroll bars, so it sits as a footer under Grid1.
    Grid2->setFixedHeight(Grid2->verticalHeader()->defaultSectionSize());
    Grid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid2->hide();

    Status1 = new QStatusBar(this);
    Status1->setObjectName(QStringLiteral("Status1"));
    Status1->setSizeGripEnabled(false);
    m_progressPanel = new QLabel(Status1);
    m_cancelPanel = new QLabel(Status1);
    // The cancel panel is a plain label; eventFilter turns a press on it into a cancel while a run
    // is going.
    m_cancelPanel->installEventFilter(this);
    Status1->addWidget(m_progressPanel, 85);
    Status1->addWidget(m_cancelPanel, 15);

    cmdPrint = new QPushButton(ToolTexts::printButton, this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdExport = new QPushButton(ToolTexts::exportButton, this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdClose = new QPushButton(ToolTexts::closeButton, this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Grid1, 1);
    layout->addWidget(Grid2);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layout->addWidget(Status1);

    connect(header, &QHeaderView::sectionClicked, this, &TfrmFolderSize::sortByColumn);
    // Resizing a Grid1 column rebuilds the totals, so their cells stay under the matching columns.
    connect(header, &QHeaderView::sectionResized, this, &TfrmFolderSize::showTotals);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmFolderSize::cmdPrintClick);
    connect(cmdExport, &QPushButton::clicked, this, &TfrmFolderSize::cmdExportClick);
    connect(cmdClose, &QPushButton::clicked, this, &TfrmFolderSize::accept);
}

void TfrmFolderSize::prepare(const QString& folder)
{
    m_folder = folder;
    // prepare may come before the dialog was ever shown, so the controls are built first.
    ensureControls();
    m_model->setReport({});
    Grid2->hide();
    for (QPushButton* button : {cmdPrint, cmdExport, cmdClose})
        button->setEnabled(false);
    m_progressPanel->clear();
    m_cancelPanel->clear();
    // Cleared by showEvent, so each prepare leads to at most one scan, started by the next
    // showing.
    m_scanPending = true;
}

QString TfrmFolderSize::statusText() const
{
    return hasControls() ? m_progressPanel->text() : QString();
}

void TfrmFolderSize::showEvent(QShowEvent* event)
{
    TfrmModalDialog::showEvent(event);
    setWindowTitle(ToolTexts::folderSizesCaption + m_folder);
    // Once per opening, after the dialog has appeared.
    if (std::exchange(m_scanPending, false))
        QTimer::singleShot(0, this, &TfrmFolderSize::scan);
}

void TfrmFolderSize::scan()
{
    m_cancelPanel->setText(ToolTexts::cancelPanel);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const ToolCallbacks callbacks =
        m_run->callbacks([this](const QString& text) { m_progressPanel->setText(text); });
    FolderSizeReport result;
    const QString folder = m_folder;
    // Both result and the copied folder are captured by reference. The code reads result right
    // after run returns, relying on run ending only once the scan is done.
    m_run->run([&] { result = scanFolderSizes(folder, callbacks); });
    // A cancel may show as the report's own flag or as the run's state. Either way the empty
    // report set by prepare stays.
    const bool cancelled = result.cancelled || m_run->isCancelled();
    if (!cancelled)
        m_model->setReport(std::move(result));
    QApplication::restoreOverrideCursor();
    // After a cancel only Close is enabled again; Print and Export stay disabled, since there is
    // no report.
    m_progressPanel->setText(cancelled ? ToolTexts::reportCanceled : QString());
    m_cancelPanel->clear();
    cmdClose->setEnabled(true);
    if (!cancelled) {
        setColumnWidths();
        Grid1->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        Grid1->horizontalHeader()->setSortIndicatorShown(true);
        Grid1->scrollToTop();
        showTotals();
        Grid2->show();
        cmdPrint->setEnabled(true);
        cmdExport->setEnabled(true);
    }
    emit scanFinished();
}

void TfrmFolderSize::setColumnWidths()
{
    static constexpr int narrow[] = {290, 50, 80, 80, 90};
    static constexpr int wide[] = {410, 60, 100, 80, 100};
    // Below 120 logical dots per inch the narrow set is used, totalling 590 pixels. At 120 or
    // more, e.g. 144, the wide set totals 750 pixels.
    const int* widths = logicalDpiX() < 120 ? narrow : wide;
    for (int column = 0; column < 5; ++column)
        Grid1->setColumnWidth(column, widths[column]);
}

void TfrmFolderSize::showTotals()
{
    // Every call builds new items; setItem deletes the item it replaces in a cell.
    const QStringList cells = m_model->report.totalsRow();
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (column > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid2->setItem(0, column, item);
    }
    for (int column = 0; column < 3; ++column)
        Grid2->setColumnWidth(column, Grid1->columnWidth(column));
    // Four cells under five columns: the last one spans Grid1's columns 3 and 4. With the narrow
    // widths that is 80 + 90 = 170 pixels.
    Grid2->setColumnWidth(3, Grid1->columnWidth(3) + Grid1->columnWidth(4));
}

void TfrmFolderSize::sortByColumn(int column)
{
    // With 0 or 1 rows there is nothing to order, and the indicator stays as it was.
    if (m_model->report.rows.size() < 2)
        return;
    m_model->sortBy(column);
    // The direction is read back from the report after sorting, so the indicator shows whatever
    // order sortBy chose.
    Grid1->horizontalHeader()->setSortIndicator(
        column, m_model->report.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    Grid1->scrollToTop();
}

bool TfrmFolderSize::eventFilter(QObject* watched, QEvent* event)
{
    // Presses while no run is active are ignored, and the event always passes on to the base
    // filter.
    if (watched == m_cancelPanel && event->type() == QEvent::MouseButtonPress && m_run->isRunning())
        m_run->cancel();
    return TfrmModalDialog::eventFilter(watched, event);
}

void TfrmFolderSize::reject()
{
    // Escape during a scan only cancels it and the dialog stays open; scan then enables Close, and
    // a later reject closes the dialog.
    if (m_run->isRunning())
        m_run->cancel();
    else
        TfrmModalDialog::reject();
}

void TfrmFolderSize::cmdPrintClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        print(printer);
}

void TfrmFolderSize::print(QPrinter& printer)
{
    printTable(printer, windowTitle(), m_model->report.printTable());
}

void TfrmFolderSize::cmdExportClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(ToolTexts::csvFilter);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        exportCsv(dialog.selectedFiles().first());
}

bool TfrmFolderSize::exportCsv(const QString& path)
{
    QFile file(path);
    const QByteArray text = m_model->report.toCsv();
    // Success needs the file opened (an existing one is truncated), every byte written and the
    // flush accepted. Any failure falls through to the message.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() &&
        file.flush())
        return true;
    MsgBox(QStringLiteral("Unable to write file ") + path + QStringLiteral("\n\n") +
               file.errorString(),
           ToolTexts::errorTitle, MsgBoxFlags::IconWarning);
    return false;
}
