#include "StatusPanels.h"

#include <QFontMetrics>
#include <QLabel>

TStatusPanels::TStatusPanels(int count, QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (int i = 0; i < count; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        m_panels.append(panel);
        m_widths.append(-1);
    }
    if (!m_panels.isEmpty())
        setMinimumHeight(m_panels.first()->sizeHint().height() + 2 * PanelMargin);
    // A menu hint takes the whole bar, as a status bar's message hides its own widgets.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        for (QLabel* panel : std::as_const(m_panels))
            panel->setVisible(message.isEmpty());
    });
}

void TStatusPanels::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    placePanels();
}

// The panels are placed by hand rather than by a layout: their widths may add up to more
// than the bar (a quarter each plus the gaps), and a layout would then either widen the
// window or lay the panels over each other. Here those past the right edge are cut off.
void TStatusPanels::placePanels()
{
    int x = PanelMargin;
    const int height = this->height() - 2 * PanelMargin;
    for (int i = 0; i < m_panels.size(); ++i) {
        const int width = m_widths[i] >= 0 ? m_widths[i] : m_panels[i]->sizeHint().width();
        m_panels[i]->setGeometry(x, PanelMargin, width, height);
        x += width + PanelGap;
    }
}

QString TStatusPanels::PanelText(int panel) const
{
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void TStatusPanels::SetPanelText(int panel, const QString& text)
{
    QLabel* label = m_panels.value(panel);
    if (!label || label->text() == text)
        return;
    label->setText(text);
    emit panelTextChanged(panel);
}

int TStatusPanels::PanelWidth(int panel) const
{
    return m_panels.value(panel) ? m_panels[panel]->width() : 0;
}

void TStatusPanels::SetPanelWidth(int panel, int width)
{
    if (panel < 0 || panel >= m_widths.size() || m_widths[panel] == width)
        return;
    m_widths[panel] = width;
    placePanels();
}

int TStatusPanels::TextWidth(int panel) const
{
    QLabel* label = m_panels.value(panel);
    return label ? label->fontMetrics().horizontalAdvance(label->text()) : 0;
}
