/*
 * A separate window that mirrors the system clipboard: the left list names every MIME format
 * present, and a stacked panel on the right shows one view of the data. The constructor builds the
 * widgets, connects to the clipboard's dataChanged signal and fills the view at once. showData
 * picks the view in a fixed order: file URLs first, then a usable image, then text, then a
 * message.
 */
#include "ClipboardViewer.h"

#include "DesignScale.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>

// Qt::Window makes it a top-level window even with a parent.
TClipboardViewer::TClipboardViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmClipboardViewer"));
    setWindowTitle(QStringLiteral("Clipboard Viewer"));
    resize(designScaled(600, 400));

    lstFormats = new QListWidget;
    lstFormats->setObjectName(QStringLiteral("lstFormats"));
    lstFiles = new QListWidget;
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    imgPicture = new QLabel;
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrPicture = new QScrollArea;
    scrPicture->setWidget(imgPicture);
    // The label fills the scroll area, so its top-left alignment keeps the picture in that corner.
    scrPicture->setWidgetResizable(true);
    txtText = new QPlainTextEdit;
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setReadOnly(true);
    lblEmpty = new QLabel;
    lblEmpty->setAlignment(Qt::AlignCenter);
    pnlContent = new QStackedWidget;
    for (QWidget* page : {static_cast<QWidget*>(lblEmpty), static_cast<QWidget*>(lstFiles),
                          static_cast<QWidget*>(scrPicture), static_cast<QWidget*>(txtText)})
        pnlContent->addWidget(page);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(lstFormats);
    splitter->addWidget(pnlContent);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TClipboardViewer::showClipboard);
    showClipboard();
}

void TClipboardViewer::showClipboard()
{
    showData(QGuiApplication::clipboard()->mimeData());
}

void TClipboardViewer::showData(const QMimeData* data)
{
    // Every page is cleared first so a hidden page never keeps data from an earlier clipboard.
    lstFormats->clear();
    lstFiles->clear();
    imgPicture->clear();
    txtText->clear();
    // No mime data or no formats at all counts as an empty clipboard.
    if (!data || data->formats().isEmpty()) {
        lblEmpty->setText(QStringLiteral("The clipboard is empty."));
        pnlContent->setCurrentWidget(lblEmpty);
        return;
    }
    lstFormats->addItems(data->formats());
    if (data->hasUrls()) {
        // Local files show as paths, other URLs as their full text.
        for (const QUrl& url : data->urls())
            lstFiles->addItem(url.isLocalFile() ? url.toLocalFile() : url.toString());
        pnlContent->setCurrentWidget(lstFiles);
    } else if (const QImage picture = qvariant_cast<QImage>(data->imageData());
               data->hasImage() && !picture.isNull()) {
        // Reached only when the image data converts to a non-null QImage; otherwise text or the
        // message is tried.
        imgPicture->setPixmap(QPixmap::fromImage(picture));
        pnlContent->setCurrentWidget(scrPicture);
    } else if (data->hasText()) {
        txtText->setPlainText(data->text());
        pnlContent->setCurrentWidget(txtText);
    } else {
        // Only formats without a view of their own: the list says what is there.
        lblEmpty->setText(QStringLiteral("No view for these formats."));
        pnlContent->setCurrentWidget(lblEmpty);
    }
}
