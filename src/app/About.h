#pragma once

#include "app/ModalDialog.h"

// The About box: product name and version on an aqua ground.
class TfrmAbout : public TfrmModalDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent);

protected:
    void createControls() override;
};
