#pragma once

#include "app/ModalDialog.h"

// Chooses the file list's include masks and exclusion specs.
class TfrmFileFilters : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmFileFilters(QWidget* parent)
        : TfrmModalDialog(parent, QStringLiteral("frmFileFilters"),
                          QStringLiteral("Select File Filters"), {281, 262})
    {}
};
