#pragma once

#include "app/ModalDialog.h"

// Extracts the entries of a zip archive; the caption names the archive when shown.
class TfrmUnzip : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmUnzip(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmUnzip"),
                          QStringLiteral("Extract From Zip File"), {643, 427})
    {}
};
