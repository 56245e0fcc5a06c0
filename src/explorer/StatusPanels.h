#pragma once

#include <QStatusBar>

class QLabel;

// A status bar of fixed panels, each holding one text; panel widths are set by the owner.
// Its panels never widen the window: those that do not fit are cut off at the right edge.
class TStatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusPanels(int count, QWidget* parent = nullptr);

    int PanelCount() const { return int(m_panels.size()); }
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);
    int PanelWidth(int panel) const;
    void SetPanelWidth(int panel, int width);
    // The width the panel's text needs in pixels.
    int TextWidth(int panel) const;

private:
    QList<QLabel*> m_panels;
};
