#pragma once

#include "app/ModalDialog.h"

// Converts the selected pictures to another format.
class TfrmConvert : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmConvert(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmConvert"), QStringLiteral("Convert Graphics"),
                          {537, 425})
    {}
};
