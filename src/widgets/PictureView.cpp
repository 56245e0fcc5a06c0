/*
 * A scroll area that draws one image into its viewport at a zoom percentage or, in fit mode, at
 * the largest scale that fits the viewport. scale() feeds both pictureRect(), used for painting,
 * and updateScrollBars(), which sizes the scroll ranges, so each change of picture, zoom, mode or
 * size refreshes the ranges and repaints. Left-button drags scroll by setting the scroll bar
 * values.
 */
#include "PictureView.h"

#include "image/ImageIO.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// The viewport paints its own white background, so areas beside a centred picture are white, and
// the open hand cursor signals that the picture can be dragged.
PictureView::PictureView(QWidget* parent) : QAbstractScrollArea(parent)
{
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::OpenHandCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool PictureView::loadFile(const QString& path, QString* error)
{
    QImage loaded;
    QString reason;
    if (!loadImage(path, loaded, reason)) {
        if (error)
            *error = reason;
        // Clearing goes through setPicture, so a failed load also emits pictureChanged and leaves
        // nothing shown.
        clear();
        return false;
    }
    setPicture(loaded);
    return true;
}

void PictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    // A new picture always starts at its top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    emit pictureChanged();
}

void PictureView::clear()
{
    setPicture(QImage());
}

void PictureView::setZoom(int percent)
{
    // Out-of-range values are pinned rather than refused: 0 becomes 1 and 20000 becomes 10000.
    m_percent = std::clamp(percent, 1, 10000);
    m_fit = false;
    updateScrollBars();
    viewport()->update();
}

double PictureView::zoom() const
{
    return scale() * 100;
}

void PictureView::setFitToView(bool fit)
{
    m_fit = fit;
    updateScrollBars();
    viewport()->update();
}

double PictureView::scale() const
{
    // Without a picture the zoom percentage still applies, which avoids dividing by a zero width
    // or height.
    if (!m_fit || m_picture.isNull())
        return m_percent / 100.0;
    const QSize view = viewport()->size();
    // The smaller ratio keeps both sides inside the view: a 1600×900 picture in an 800×600 view
    // gives min(0.5, 0.667) = 0.5, so zoom() reports 50.
    return std::min(double(view.width()) / m_picture.width(),
                    double(view.height()) / m_picture.height());
}

// Where the picture lies in the viewport: scrolled when larger, centred when smaller.
QRectF PictureView::pictureRect() const
{
    const QSizeF size = QSizeF(m_picture.size()) * scale();
    const QSize view = viewport()->size();
    // A 400-pixel-wide picture in an 800-pixel view starts at x = 200; a wider one starts at minus
    // the scroll value.
    const double x = size.width() > view.width() ? -horizontalScrollBar()->value()
                                                 : (view.width() - size.width()) / 2;
    const double y = size.height() > view.height() ? -verticalScrollBar()->value()
                                                   : (view.height() - size.height()) / 2;
    return QRectF(QPointF(x, y), size);
}

void PictureView::updateScrollBars()
{
    const QSizeF size = QSizeF(m_picture.size()) * scale();
    const QSize view = viewport()->size();
    const int fitSlack = m_fit ? 1 : 0; // rounding must not make a fitted picture scroll
    // The range is the part that does not fit: a 1000-pixel-wide picture at 150% is 1500 pixels,
    // and in a 600-pixel view this gives 0 to 900.
    horizontalScrollBar()->setRange(0, std::max(0, qCeil(size.width()) - view.width() - fitSlack));
    verticalScrollBar()->setRange(0, std::max(0, qCeil(size.height()) - view.height() - fitSlack));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PictureView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(viewport());
    // Smoothing is used only when shrinking, so enlarged pixels stay sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale() < 1);
    painter.drawImage(pictureRect(), m_picture);
}

void PictureView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport size, and in fit mode so does the scale.
    updateScrollBars();
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    // The drag is measured from where it began, so each move sets absolute scroll values instead
    // of adding up small steps.
    m_scrollStart = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint delta = event->position().toPoint() - m_dragStart;
    // Moving the mouse right lowers the scroll value, so the picture follows the hand; the scroll
    // bars clamp values that run past their range.
    horizontalScrollBar()->setValue(m_scrollStart.x() - delta.x());
    verticalScrollBar()->setValue(m_scrollStart.y() - delta.y());
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons, and releases without a drag this view started, go to the base class.
    if (event->button() != Qt::LeftButton || !m_dragging)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragging = false;
    viewport()->setCursor(Qt::OpenHandCursor);
}
