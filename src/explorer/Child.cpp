#include "Child.h"

TfrmChild::TfrmChild(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmChild"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("/"));
}
