#pragma once

#include <QDialog>
#include <QSize>

class QHBoxLayout;
class QPushButton;

// Base of the program's dialogs: created once at start, hidden, shown modally when needed and
// reused, so their controls keep their contents between showings. Design sizes are at 120 DPI.
//
// The object with its name, caption and size exists from the start; its controls are made on
// first use, once: when it is first shown, or when code that needs them calls ensureControls().
// Twelve dialogs full of controls made up front would cost more than the rest of the start.
class TfrmModalDialog : public QDialog
{
    Q_OBJECT
public:
    TfrmModalDialog(QWidget* parent, const QString& name, const QString& caption, QSize designSize);

    // Makes the controls unless they exist already.
    void ensureControls();
    bool hasControls() const { return m_hasControls; }
    void setVisible(bool visible) override;

protected:
    // Makes the dialog's controls and layout; ensureControls() runs it once.
    virtual void createControls() {}
    // Fixes the size at the design size, grown where the desktop's fonts need more room. Call
    // once the controls are laid out.
    void fixSize();
    // Makes the OK button (the default) and the Cancel button, named cmdOK and cmdCancel, and
    // returns a row holding them at its right end.
    QHBoxLayout* okCancelRow(QPushButton*& ok, QPushButton*& cancel);

private:
    bool m_hasControls = false;
};
