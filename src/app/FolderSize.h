#pragma once

#include "app/ModalDialog.h"

// Reports the bytes and files below a folder.
class TfrmFolderSize : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmFolderSize(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmFolderSize"), QStringLiteral("Folder Sizes"),
                          {782, 400})
    {}
};
