/*
 * Lets the user set one date and time on the files chosen in an explorer window. prepare builds
 * the controls if needed, shows the folder and files, and keeps their paths in m_paths. Each
 * showing resets the time to now. cmdOKClick checks the moment with packFileDate, runs runFileDate
 * through the dialog's ToolRun and closes. Closing is refused while a run is going.
 */
#include "FileDate.h"

#include "app/ExplorerSelection.h"
#include "app/ToolRun.h"
#include "platform/MsgBox.h"
#include "tools/FileDate.h"
#include "tools/ToolTexts.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The locale's short date format, always with a four-digit year.
QString shortDateFormat()
{
    // A format such as "M/d/yy" becomes "M/d/yyyy"; a format that already has "yyyy" is kept as it
    // is.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
} // namespace

TfrmFileDate::TfrmFileDate(QWidget* parent)
    : TfrmModalDialog(parent, QStringLiteral("frmFileDate"), ToolTexts::fileDateCaption,
                      {676, 402}),
      m_run(new ToolRun(this))
{}

void TfrmFileDate::createControls()
{
    lblFolder = new QLabel(ToolTexts::folderPrefix, this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    auto* group = new QGroupBox(ToolTexts::selectedFilesGroup, this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    lstFiles = new QTreeWidget(group);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setRootIsDecorated(false);
    // The list only shows the files; selecting in it does nothing.
    lstFiles->setSelectionMode(QAbstractItemView::NoSelection);
    lstFiles->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date")});
    // Column 1 holds the sizes, so its header and every row's cell are right-aligned.
    lstFiles->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    const int widths[] = {340, 80, 180};
    for (int column = 0; column < 3; ++column)
        lstFiles->setColumnWidth(column, widths[column]);
    (new QVBoxLayout(group))->addWidget(lstFiles);

    // The date starts as the day the controls were built; prepare does not reset it.
    txtDate = new QDateEdit(QDate::currentDate(), this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->setCalendarPopup(true);
    txtDate->setDisplayFormat(shortDateFormat());
    // Sets the popup calendar's first day of the week.
    txtDate->calendarWidget()->setFirstDayOfWeek(Qt::Sunday);
    txtTime = new QTimeEdit(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    txtTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(ToolTexts::changeToLabel, this), 0, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Date"), this), 1, 0);
    fields->addWidget(txtDate, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Time"), this), 2, 0);
    fields->addWidget(txtTime, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(fields);
    bottom->addStretch();
    bottom->addWidget(cmdOK, 0, Qt::AlignBottom);
    bottom->addWidget(cmdCancel, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addWidget(group, 1);
    layout->addLayout(bottom);

    connect(cmdOK, &QPushButton::clicked, this, &TfrmFileDate::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmFileDate::reject);
}

void TfrmFileDate::prepare(const QString& folder, const QList<SelectedFile>& files)
{
    ensureControls();
    lblFolder->setText(ToolTexts::folderPrefix + folder);
    lstFiles->clear();
    // m_paths comes from the same files as the rows, in the same order.
    m_paths = filePaths(files);
    for (const SelectedFile& file : files) {
        auto* row = new QTreeWidgetItem(lstFiles, {file.name, file.sizeText, file.modifiedText});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmFileDate::showEvent(QShowEvent* event)
{
    TfrmModalDialog::showEvent(event);
    // Runs after the base showEvent, so each showing starts from the current time, not the one
    // from the last use.
    txtTime->setTime(QTime::currentTime());
}

void TfrmFileDate::cmdOKClick()
{
    // A click while a run is going does nothing.
    if (m_run->isRunning())
        return;
    // A valid date and time make an invalid moment only where the clocks skip that hour.
    const QDateTime moment(txtDate->date(), txtTime->time());
    // A valid moment that still fails is outside the range packFileDate can store; an invalid one
    // is a skipped clock hour.
    if (!packFileDate(moment)) {
        MsgBox(moment.isValid() ? ToolTexts::dateOutOfRange : ToolTexts::timeSkipped,
               ToolTexts::errorTitle, MsgBoxFlags::IconWarning);
        return;
    }
    const ToolCallbacks callbacks = m_run->callbacks({});
    // The lambda captures moment and m_paths by reference.
    m_run->run([&] { runFileDate(m_paths, moment, callbacks); });
    accept();
}

void TfrmFileDate::reject()
{
    // While a run is going, Cancel and Escape are ignored rather than stopping it.
    if (!m_run->isRunning())
        TfrmModalDialog::reject();
}
