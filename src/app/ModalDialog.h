#pragma once

#include <QDialog>
#include <QSize>

class QHBoxLayout;
class QPushButton;

// Base of the program's dialogs: created once at start, hidden, shown modally when needed and
// reused, so their controls keep their contents between showings. Design sizes are at 120 DPI.
class TfrmModalDialog : public QDialog
{
    Q_OBJECT
public:
    TfrmModalDialog(QWidget* parent, const QString& name, const QString& caption, QSize designSize);

protected:
    // Fixes the size at the design size, grown where the desktop's fonts need more room. Call
    // once the controls are laid out.
    void fixSize();
    // Makes the OK button (the default) and the Cancel button, named cmdOK and cmdCancel, and
    // returns a row holding them at its right end.
    QHBoxLayout* okCancelRow(QPushButton*& ok, QPushButton*& cancel);
};
