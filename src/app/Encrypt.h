#pragma once

#include "app/ModalDialog.h"

// Encrypts or decrypts the selected files with a pass phrase.
class TfrmEncrypt : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmEncrypt(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmEncrypt"), QStringLiteral("Encrypt Files"),
                          {480, 320})
    {}
};
