#pragma once

#include "app/ModalDialog.h"

// Changes the extension of the selected files at once.
class TfrmGroupRename : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmGroupRename(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmGroupRename"), QStringLiteral("Group Rename"),
                          {528, 272})
    {}
};
