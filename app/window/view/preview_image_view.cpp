/*
 * Paints one QImage on black, scaled to fit with its aspect ratio kept and centred, using
 * imageRect for the placement. Setting an image schedules a repaint, a left double click calls the
 * optional callback, and the view takes the keyboard focus when shown.
 */
#include "app/window/view/preview_image_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnel
{

PreviewImageView::PreviewImageView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Declaring the widget opaque is backed by paintEvent, which fills the whole rect with black
    // before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void PreviewImageView::setImage(const QImage &image)
{
    // Clearing a view that is already empty does not schedule a repaint.
    if (image_.isNull() && image.isNull())
        return;
    image_ = image;
    update();
}

QRectF PreviewImageView::imageRect() const
{
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return {};
    // For example, a 1920x1080 image in an 800x600 view fits to 800x450 and is placed at y = 75.
    QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
}

void PreviewImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), image_);
}

void PreviewImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A left double click is consumed even when no callback is set; other buttons go on to
    // QWidget.
    if (event->button() == Qt::LeftButton) {
        if (onDoubleClick)
            onDoubleClick();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PreviewImageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Key events should reach the view at once, without a click first.
    setFocus(Qt::OtherFocusReason);
}

} // namespace tarnel
