#pragma once

#include "CustomDraw.h"
#include "ShellDragDrop.h"

// The view of the shell list's icon styles (large icons, small icons, list): its painting
// runs the whole-view custom-draw stages through the same host as its items, so that these
// styles raise the stages the details style raises.
class TPTShellListIconView : public TPTShellIconView
{
    Q_OBJECT
public:
    explicit TPTShellListIconView(TPTCustomDrawHost* host, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPTCustomDrawHost* m_host;
};
