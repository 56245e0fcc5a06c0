#pragma once

#include "app/ModalDialog.h"

// The application options: list options, preview limit and fonts.
class TfrmOptions : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmOptions"), QStringLiteral("Options"),
                          {331, 358})
    {}
};
