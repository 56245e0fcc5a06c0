#include "ModalDialog.h"

#include "widgets/DesignScale.h"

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
