#pragma once

#include <QAbstractScrollArea>
#include <QImage>

// Shows one picture with zoom, fit-to-view and scrolling by dragging with the mouse. The
// preview window uses it for pictures and hands its picture to the printer.
class PictureView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Loads a picture file by its extension. On failure the view is left empty and the
    // reason is given in error (when not null).
    bool loadFile(const QString& path, QString* error = nullptr);
    void setPicture(const QImage& picture);
    void clear();

    // The picture as loaded, for printing; null when there is none.
    QImage picture() const { return m_picture; }
    int pictureWidth() const { return m_picture.width(); }
    int pictureHeight() const { return m_picture.height(); }

    // Shows the picture at a percentage of its size (1 to 10000); leaves fit mode.
    void setZoom(int percent);
    // The percentage in use; in fit mode the one that makes the picture fit.
    double zoom() const;

    // Fit mode scales the picture to fill the view without scrolling, keeping its shape,
    // and follows the view's size.
    void setFitToView(bool fit);
    bool fitToView() const { return m_fit; }

signals:
    // The picture was loaded, replaced or cleared.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double scale() const;
    QRectF pictureRect() const;
    void updateScrollBars();

    QImage m_picture;
    int m_percent = 100;
    bool m_fit = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_scrollStart;
};
