/*
 * Produces button icons from symbol names. `symbolIcon` maps a name to a freedesktop theme icon
 * name and uses the theme's icon if present. Otherwise it uses `builtInSymbolIcon`, which draws
 * the symbol with a QPainter on a 16-unit grid at 1× and 2× pixel density in the tint colour.
 * Names that are not recognised get a blank transparent icon.
 */
#include "app/window/widgets/symbol_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace tarnel
{
namespace
{

const QHash<QString, QString> &themeNames()
{
    // Built once on first use. Names missing from the table have no theme lookup.
    static const QHash<QString, QString> names = {
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo")},
        {QStringLiteral("record.circle"), QStringLiteral("media-record")},
        {QStringLiteral("stop.circle"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("folder"), QStringLiteral("folder-open")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("zoom-original")},
    };
    return names;
}

// An arc with an arrow head at its end; clockwise or not as seen on screen.
void drawCircularArrow(QPainter &p, bool clockwise)
{
    // A circle of radius 4.5 centred at (8, 8) in the 16-unit grid.
    const QRectF circle(3.5, 3.5, 9, 9);
    // Qt angles run counter-clockwise from three o'clock. Clockwise starts at 60° and sweeps −300°
    // to 120°; the other way starts at 120° and ends at 60°. Either way a 60° gap stays open at
    // the top.
    const double start = clockwise ? 60 : 120;
    const double span = clockwise ? -300 : 300;
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, span);
    p.drawPath(arc);
    const QPointF tip = arc.pointAtPercent(1.0);
    // The tangent at the arc's end, converted to radians.
    const double angle = arc.angleAtPercent(1.0) * M_PI / 180.0;
    // The sine is negated because screen y grows downward while Qt's angles are measured upward.
    const QPointF dir(std::cos(angle), -std::sin(angle));
    const QPointF normal(-dir.y(), dir.x());
    // Two strokes go back 3 units along the tangent and 2.2 to either side, forming the arrow head
    // at the tip.
    p.drawLine(tip, tip - dir * 3.0 + normal * 2.2);
    p.drawLine(tip, tip - dir * 3.0 - normal * 2.2);
}

void drawFolder(QPainter &p)
{
    QPainterPath path;
    // A closed outline with a raised tab on the upper left.
    path.moveTo(2, 4);
    path.lineTo(6.5, 4);
    path.lineTo(8, 5.5);
    path.lineTo(14, 5.5);
    path.lineTo(14, 13);
    path.lineTo(2, 13);
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

QIcon builtInSymbolIcon(const QString &symbol, const QColor &tint)
{
    QIcon icon;
    // Pixmaps of 16 and 32 pixels; the device pixel ratio keeps all drawing in 16 logical units,
    // so the icon stays sharp on high-density screens.
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.setDevicePixelRatio(scale);
        // Transparent fill, so anything not drawn lets the button show through.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1.4-unit stroke, doubled in pixels on the 2× pixmap.
        QPen pen(tint, 1.4);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (symbol == QLatin1String("arrow.clockwise")) {
            drawCircularArrow(p, true);
        } else if (symbol == QLatin1String("arrow.counterclockwise")) {
            drawCircularArrow(p, false);
        } else if (symbol == QLatin1String("camera")) {
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
            p.drawLine(QPointF(5.5, 4.5), QPointF(6.5, 2.5));
            p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
            p.drawLine(QPointF(9.5, 2.5), QPointF(10.5, 4.5));
            p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
        } else if (symbol == QLatin1String("record.circle")) {
            p.drawEllipse(QPointF(8, 8), 6.2, 6.2);
            // The inner mark is filled with the tint and has no outline.
            p.setBrush(tint);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(8, 8), 3.2, 3.2);
        } else if (symbol == QLatin1String("stop.circle")) {
            p.drawEllipse(QPointF(8, 8), 6.2, 6.2);
            p.setBrush(tint);
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(5.5, 5.5, 5, 5));
        } else if (symbol == QLatin1String("folder")) {
            drawFolder(p);
        } else if (symbol == QLatin1String("folder.badge.plus")) {
            drawFolder(p);
            p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5));
            p.drawLine(QPointF(6, 9.5), QPointF(10, 9.5));
        } else if (symbol == QLatin1String("arrow.up.left.and.arrow.down.right")) {
            p.drawLine(QPointF(3, 3), QPointF(7, 7));
            p.drawLine(QPointF(3, 3), QPointF(3, 7));
            p.drawLine(QPointF(3, 3), QPointF(7, 3));
            p.drawLine(QPointF(13, 13), QPointF(9, 9));
            p.drawLine(QPointF(13, 13), QPointF(13, 9));
            p.drawLine(QPointF(13, 13), QPointF(9, 13));
        }
        // The painter must finish before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon symbolIcon(const QString &symbol, const QColor &tint)
{
    // An empty name for symbols without a theme mapping.
    const QString themeName = themeNames().value(symbol);
    // The theme's icon keeps the theme's colours; the tint applies only to the built-in drawing.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return builtInSymbolIcon(symbol, tint);
}

} // namespace tarnel
