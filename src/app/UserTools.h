#pragma once

#include "app/ModalDialog.h"

// Configures the user tools of the Tools menu.
class TfrmUserTools : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmUserTools(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmUserTools"), QStringLiteral("User Tools"),
                          {611, 300})
    {}
};
