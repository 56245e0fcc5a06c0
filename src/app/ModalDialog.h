#pragma once

#include <QDialog>
#include <QSize>

// Base of the program's dialogs: created once at start, hidden, shown modally when needed and
// reused, so their controls keep their contents between showings. Design sizes are at 120 DPI.
class TfrmModalDialog : public QDialog
{
    Q_OBJECT
public:
    TfrmModalDialog(QWidget* parent, const QString& name, const QString& caption, QSize designSize);
};
