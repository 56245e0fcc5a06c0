#pragma once

#include "app/ModalDialog.h"

// Creates a zip archive from the selection.
class TfrmZip : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmZip(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmZip"), QStringLiteral("Create Zip File"),
                          {608, 405})
    {}
};
