/*
 * Paints the toast badge: a disc in the accent colour with a white symbol on top. The setters
 * store the value and call update to schedule a repaint, and paintEvent hands the widget rect to
 * the static drawBadge, which tests can call without a widget. Known symbols are built from shapes
 * around the centre in a y-up frame; any other non-empty symbol is drawn as bold text centred on
 * its ink.
 */
#include "app/window/overlay/preview_toast_icon_badge_view.h"

#include "app/window/widgets/tarnel_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tarnel
{

PreviewToastIconBadgeView::PreviewToastIconBadgeView(QWidget *parent)
    : QWidget(parent), accentColor_(TarnelTheme::blue)
{
    setFixedSize(18, 18);
    // The widget background is not filled, so the bar shows through the corners outside the disc.
    setAttribute(Qt::WA_TranslucentBackground);
}

void PreviewToastIconBadgeView::setSymbol(const QString &symbol)
{
    symbol_ = symbol;
    update();
}

void PreviewToastIconBadgeView::setAccentColor(const QColor &color)
{
    accentColor_ = color;
    update();
}

void PreviewToastIconBadgeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBadge(painter, QRectF(rect()), symbol_, accentColor_);
}

void PreviewToastIconBadgeView::drawBadge(QPainter &painter, const QRectF &bounds, const QString &symbol,
                                          const QColor &accent)
{
    // The disc's diameter is the shorter side, so it fits any bounds; empty or negative bounds
    // draw nothing.
    const double d = std::min(bounds.width(), bounds.height());
    if (d <= 0)
        return;
    const QPointF centre = bounds.center();
    const double cx = centre.x();
    const double cy = centre.y();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // Inset by 0.25 on each side so the antialiased edge stays inside the bounds.
    painter.drawEllipse(QRectF(cx - d / 2, cy - d / 2, d, d).adjusted(0.25, 0.25, -0.25, -0.25));

    // The symbols are given with the y axis pointing up: flip about the centre for the shapes.
    painter.save();
    // Translate then flip maps y to 2·cy − y, so cy + k lands k above the centre; e.g. with cy =
    // 9, y = 12 is drawn at 6. x is unchanged.
    painter.translate(0, 2 * cy);
    painter.scale(1, -1);
    auto strokePen = [](double width) {
        QPen pen(Qt::white, width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    };
    bool drawn = true;
    // The white brush is for the filled shapes; the check turns the brush off and strokes, and the
    // lines use their own pens.
    painter.setBrush(Qt::white);
    if (symbol == QStringLiteral("\u25CF")) {
        painter.drawEllipse(QRectF(cx - 3.1, cy - 3.1, 6.2, 6.2));
    } else if (symbol == QStringLiteral("\u2713")) {
        QPainterPath check;
        check.moveTo(cx - 4.1, cy + 0.1);
        check.lineTo(cx - 1.2, cy - 2.9);
        check.lineTo(cx + 4.4, cy + 3.3);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(strokePen(1.85));
        painter.drawPath(check);
    } else if (symbol == QStringLiteral("\u2026")) {
        // Three 2-pixel dots whose left edges are 3.2 apart, so their centres sit at −3.2, 0 and
        // +3.2 from cx.
        for (double x : {cx - 4.2, cx - 1.0, cx + 2.2})
            painter.drawEllipse(QRectF(x, cy - 1.0, 2.0, 2.0));
    } else if (symbol == QStringLiteral("=")) {
        painter.setPen(strokePen(1.65));
        painter.drawLine(QPointF(cx - 4, cy - 2), QPointF(cx + 4, cy - 2));
        painter.drawLine(QPointF(cx - 4, cy + 2), QPointF(cx + 4, cy + 2));
    } else if (symbol == QStringLiteral("i")) {
        // The dot spans 3.0 to 5.1 above the centre; the stem runs from 0.6 above to 4.0 below.
        painter.drawEllipse(QRectF(cx - 1.05, cy + 3.0, 2.1, 2.1));
        painter.setPen(strokePen(1.7));
        painter.drawLine(QPointF(cx, cy + 0.6), QPointF(cx, cy - 4.0));
    } else {
        drawn = false;
    }
    // Removes the flip and the shape pens before the text, which must be drawn upright.
    painter.restore();

    // An empty symbol leaves the bare disc.
    if (!drawn && !symbol.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QFontMetricsF metrics(font);
        // The tight box is relative to the baseline origin; subtracting its centre puts the ink
        // centre on (cx, cy), e.g. a box centred at (3, −4) is drawn from (cx − 3, cy + 4).
        const QRectF textBounds = metrics.tightBoundingRect(symbol);
        // Centre the measured ink on (cx, cy).
        painter.drawText(QPointF(cx - textBounds.center().x(), cy - textBounds.center().y()), symbol);
    }
    painter.restore();
}

} // namespace tarnel
