#pragma once

#include <QStatusBar>

class QLabel;

// A status bar of fixed panels side by side, each holding one text; panel widths are set by
// the owner. The panels never widen the window: those that do not fit are cut off at the
// right edge.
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

signals:
    // A panel's text changed, so its owner may give it another width.
    void panelTextChanged(int panel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int PanelMargin = 2;
    static constexpr int PanelGap = 2;
    void placePanels();

    QList<QLabel*> m_panels;
    QList<int> m_widths; // as set by the owner; -1 until set
};
