/*
 * Builds the frame shared by the program's dialogs: the constructor sets only name, caption,
 * window flags and a scaled size, and the controls come from createControls the first time the
 * dialog is shown or ensureControls is called. fixSize and okCancelRow are helpers for a
 * subclass's createControls.
 */
#include "ModalDialog.h"

#include "widgets/DesignScale.h"

#include <QHBoxLayout>
#include <QPushButton>

TfrmModalDialog::TfrmModalDialog(QWidget* parent, const QString& name, const QString& caption,
                                 QSize designSize)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    // A fixed-size dialog with a title, system menu and close button, and no minimize or maximize
    // button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(designScaled(designSize.width(), designSize.height()));
}

void TfrmModalDialog::ensureControls()
{
    if (m_hasControls)
        return;
    // Set first, so that code run while the controls are made does not make them again.
    m_hasControls = true;
    createControls();
}

void TfrmModalDialog::setVisible(bool visible)
{
    if (visible)
        ensureControls();
    QDialog::setVisible(visible);
}

void TfrmModalDialog::fixSize()
{
    // Grows to the size hint but never shrinks: 400×300 with a hint of 420×280 is fixed at
    // 420×300.
    setFixedSize(size().expandedTo(sizeHint()));
}

QHBoxLayout* TfrmModalDialog::okCancelRow(QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
