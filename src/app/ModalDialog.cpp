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
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(designScaled(designSize.width(), designSize.height()));
}

void TfrmModalDialog::fixSize()
{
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
