#pragma once

#include "app/ModalDialog.h"

// Moves the active explorer window to a typed folder.
class TfrmGoToFolder : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmGoToFolder(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmGoToFolder"), QStringLiteral("GoToFolder"),
                          {342, 150})
    {}
};
