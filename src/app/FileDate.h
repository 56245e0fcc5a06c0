#pragma once

#include "app/ModalDialog.h"

// Sets the modification time of the selected files.
class TfrmFileDate : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmFileDate(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmFileDate"),
                          QStringLiteral("Change File Date/Time"), {420, 300})
    {}
};
