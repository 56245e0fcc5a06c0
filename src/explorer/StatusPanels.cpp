#include "StatusPanels.h"

#include <QFontMetrics>
#include <QLabel>

TStatusPanels::TStatusPanels(int count, QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    // The panels' widths add up to the bar's width before the spacing between them: they must
    // not raise the window's minimum width, or every layout pass would widen the window
    // (and repaint all of it). Panels past the right edge are cut off.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    for (int i = 0; i < count; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        addWidget(panel, i + 1 == count ? 1 : 0);
        m_panels.append(panel);
    }
}

QString TStatusPanels::PanelText(int panel) const
{
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void TStatusPanels::SetPanelText(int panel, const QString& text)
{
    if (QLabel* label = m_panels.value(panel))
        label->setText(text);
}

int TStatusPanels::PanelWidth(int panel) const
{
    return m_panels.value(panel) ? m_panels[panel]->width() : 0;
}

void TStatusPanels::SetPanelWidth(int panel, int width)
{
    if (QLabel* label = m_panels.value(panel))
        label->setFixedWidth(width);
}

int TStatusPanels::TextWidth(int panel) const
{
    QLabel* label = m_panels.value(panel);
    return label ? label->fontMetrics().horizontalAdvance(label->text()) : 0;
}
