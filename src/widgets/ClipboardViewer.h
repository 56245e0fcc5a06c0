#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QMimeData;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

// A small window that lists the formats on the clipboard and shows its content: a file list,
// a picture or text, in that order of preference. It follows the clipboard while open.
class TClipboardViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TClipboardViewer(QWidget* parent = nullptr);

    // Shows what the data offers; null shows an empty clipboard.
    void showData(const QMimeData* data);

    QListWidget* lstFormats = nullptr;
    QListWidget* lstFiles = nullptr;
    QLabel* imgPicture = nullptr;
    QScrollArea* scrPicture = nullptr;
    QPlainTextEdit* txtText = nullptr;
    QLabel* lblEmpty = nullptr;
    QStackedWidget* pnlContent = nullptr;

private:
    void showClipboard();
};
