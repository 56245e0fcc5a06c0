#pragma once

#include <QWidget>

// An explorer window: one MDI child of the main window. It frees itself when closed.
class TfrmChild : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmChild(QWidget* parent = nullptr);
};
