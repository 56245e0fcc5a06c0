/*
 * Runs the Find dialog. The form's fields are read on the GUI thread when a search starts. A
 * QThread then walks the folder, matches each entry's name against the wildcard masks and, when
 * text is given, scans files for it. Matches return to the dialog in queued batches of up to 50,
 * each tagged with a generation number; stopSearch raises that number and joins the thread, so
 * batches from a stopped search are dropped when they arrive. The reveal handler is one
 * process-wide function; without it, Show in Folder stays disabled and found folders do not open.
 */
#include "FindDialog.h"

#include "StartProgram.h"

#include <QByteArrayMatcher>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
std::function<void(const QString&)>& revealHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// Masks are split at ';', trimmed and compared without case: "*.txt; *.MD" gives two patterns that
// match "a.txt" and "b.md". An empty field, or one of only semicolons, matches every name.
QList<QRegularExpression> masksOf(const QString& text)
{
    QList<QRegularExpression> masks;
    for (const QString& mask : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        masks.append(QRegularExpression::fromWildcard(mask.trimmed(), Qt::CaseInsensitive));
    if (masks.isEmpty())
        masks.append(QRegularExpression::fromWildcard(QStringLiteral("*")));
    return masks;
}

// True when the file holds the (lower-cased) text; read in blocks that overlap by the
// text's length so that a match across two blocks is seen.
bool fileContains(const QString& path, const QByteArray& lowerText, const std::atomic<bool>& stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArrayMatcher matcher(lowerText);
    // carry holds the last size-1 bytes of the previous lowered window. For the text "abc", a
    // block ending in "ab" followed by one starting with "c" still gives a window containing
    // "abc".
    QByteArray carry;
    while (!stop) {
        // Reads 64 KiB at a time.
        const QByteArray block = file.read(1 << 16);
        // End of file, or a failed read, is reached without a match.
        if (block.isEmpty())
            return false;
        // Lowered after joining, so the match compares lower-case bytes; toLower changes only
        // ASCII letters.
        const QByteArray window = (carry + block).toLower();
        if (matcher.indexIn(window) >= 0)
            return true;
        carry = window.right(lowerText.size() - 1);
    }
    return false;
}
} // namespace

FindDialog::FindDialog(const QString& folder, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Starts as "*", so Find Now without edits lists every entry.
    txtMask = new QLineEdit(QStringLiteral("*"), this);
    txtMask->setObjectName(QStringLiteral("txtMask"));
    form->addRow(QStringLiteral("&Named:"), txtMask);
    txtContaining = new QLineEdit(this);
    txtContaining->setObjectName(QStringLiteral("txtContaining"));
    form->addRow(QStringLiteral("&Containing text:"), txtContaining);
    txtFolder = new QLineEdit(folder, this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    form->addRow(QStringLiteral("&Look in:"), txtFolder);
    chkSubfolders = new QCheckBox(QStringLiteral("Include &subfolders"), this);
    chkSubfolders->setObjectName(QStringLiteral("chkSubfolders"));
    chkSubfolders->setChecked(true);
    form->addRow(QString(), chkSubfolders);

    auto* buttons = new QHBoxLayout;
    cmdFind = new QPushButton(QStringLiteral("&Find Now"), this);
    cmdStop = new QPushButton(QStringLiteral("S&top"), this);
    cmdReveal = new QPushButton(QStringLiteral("Show in F&older"), this);
    auto* cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdFind->setDefault(true);
    cmdStop->setEnabled(false);
    cmdReveal->setEnabled(false);
    for (QPushButton* button : {cmdFind, cmdStop, cmdReveal})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    lstResults = new QTreeWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("In Folder")});
    lstResults->setRootIsDecorated(false);
    layout->addWidget(lstResults, 1);
    lblStatus = new QLabel(this);
    layout->addWidget(lblStatus);

    connect(cmdFind, &QPushButton::clicked, this, &FindDialog::startSearch);
    connect(cmdStop, &QPushButton::clicked, this, &FindDialog::stopSearch);
    connect(cmdReveal, &QPushButton::clicked, this, &FindDialog::revealCurrent);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(lstResults, &QTreeWidget::itemActivated, this, &FindDialog::openItem);
    // Reveal needs both a selected result and an installed reveal handler.
    connect(lstResults, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { cmdReveal->setEnabled(item && revealHandler()); });
}

FindDialog::~FindDialog()
{
    // Joins the worker before the widgets and m_stop are destroyed, since the thread holds a
    // reference to m_stop.
    stopSearch();
}

void FindDialog::startSearch()
{
    // A running search is stopped and joined first, so at most one worker exists at a time.
    stopSearch();
    lstResults->clear();
    m_stop = false;
    // The worker captures this generation, and results tagged with an older one are ignored.
    const int generation = ++m_generation;
    cmdFind->setEnabled(false);
    cmdStop->setEnabled(true);
    lblStatus->setText(QStringLiteral("Searching..."));
    // The worker's queued calls hold a guarded pointer, so one that runs after the dialog is gone
    // does nothing.
    QPointer<FindDialog> self(this);
    // Mask, text, folder and the subfolder flag are read here on the GUI thread; the worker only
    // gets copies.
    const QList<QRegularExpression> masks = masksOf(txtMask->text());
    // The text is lowered once here, and fileContains lowers each window of a file to compare with
    // it.
    const QByteArray text = txtContaining->text().toUtf8().toLower();
    const QDirIterator::IteratorFlags flags =
        chkSubfolders->isChecked() ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags;
    m_worker = QThread::create([self, generation, masks, text, flags, folder = txtFolder->text(),
                                &stop = m_stop] {
        QStringList batch;
        // flush copies the batch into the queued call and then clears it. Called with an empty
        // batch, it still queues an addResults that adds nothing.
        auto flush = [&] {
            QMetaObject::invokeMethod(
                self.data(),
                [self, batch, generation] {
                    if (self && self->m_generation == generation)
                        self->addResults(batch);
                },
                Qt::QueuedConnection);
            batch.clear();
        };
        // Links are listed but not followed, so a loop of links cannot trap the search.
        QDirIterator it(
            folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, flags);
        // stop is checked before each entry and inside fileContains, so Stop also ends a long file
        // scan.
        while (!stop && it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            bool named = false;
            // A name that matches any one mask counts.
            for (const QRegularExpression& mask : masks)
                named = named || mask.match(info.fileName()).hasMatch();
            if (!named)
                continue;
            // When text is given, only entries that QFileInfo reports as files and that contain
            // the text are kept; folders never match.
            if (!text.isEmpty() && (!info.isFile() || !fileContains(path, text, stop)))
                continue;
            batch.append(path);
            // Batches of 50 keep the list growing without one queued call per hit.
            if (batch.size() >= 50)
                flush();
        }
        flush();
        // Queued after the last flush from the same thread, so the final batch is added before the
        // count is shown.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation] {
                if (self && self->m_generation == generation)
                    self->finished();
            },
            Qt::QueuedConnection);
    });
    // Parented to the dialog, so the thread object is freed with it even if stopSearch never
    // deletes it.
    m_worker->setParent(this);
    m_worker->start();
}

void FindDialog::stopSearch()
{
    if (!m_worker)
        return;
    // The order matters: stop ends the loop, the new generation drops whatever is still queued,
    // and wait must return before the thread object is deleted.
    m_stop = true;
    ++m_generation;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    cmdFind->setEnabled(true);
    cmdStop->setEnabled(false);
}

void FindDialog::addResults(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // The full path is kept in the item's data; the columns show only the name and the folder.
        auto* item = new QTreeWidgetItem(lstResults, {info.fileName(), info.absolutePath()});
        item->setData(0, Qt::UserRole, path);
    }
}

void FindDialog::finished()
{
    // The worker has already ended, so this only joins it, raises the generation and resets the
    // buttons; every batch was delivered before this call.
    stopSearch();
    lblStatus->setText(QStringLiteral("%1 file(s) found").arg(lstResults->topLevelItemCount()));
    emit searchFinished();
}

QStringList FindDialog::results() const
{
    QStringList paths;
    for (int row = 0; row < lstResults->topLevelItemCount(); ++row)
        paths.append(lstResults->topLevelItem(row)->data(0, Qt::UserRole).toString());
    return paths;
}

void FindDialog::openItem(QTreeWidgetItem* item)
{
    const QString path = item->data(0, Qt::UserRole).toString();
    // Folders go to the reveal handler and files to the program for their kind; a folder does
    // nothing without a handler.
    if (QFileInfo(path).isDir()) {
        if (revealHandler())
            revealHandler()(path);
    } else {
        OpenFileByKind(path);
    }
}

void FindDialog::revealCurrent()
{
    if (QTreeWidgetItem* item = lstResults->currentItem(); item && revealHandler())
        revealHandler()(item->data(0, Qt::UserRole).toString());
}

void ShowFindDialog(const QString& folder, QWidget* owner)
{
    auto* dialog = new FindDialog(folder, owner);
    // The dialog deletes itself when closed, and its destructor stops any search still running.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void SetRevealHandler(std::function<void(const QString& path)> handler)
{
    revealHandler() = std::move(handler);
}
