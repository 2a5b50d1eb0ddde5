/*
 * Paints the application mark at a set of sizes and gathers them into one icon. Every coordinate
 * and radius is a fraction of the pixmap's size, so each size has the same proportions.
 * applicationIconOrMark prefers an icon the application already has.
 */
#include "app/window/about/tarnel_mark.h"

#include "app/window/tarnel_theme.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tarnel
{

namespace
{

QPixmap markPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // The vertical gradient runs from blue at the top to the button blue at the bottom.
    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, TarnelTheme::blue);
    tile.setColorAt(1, TarnelTheme::blueButton);
    QPainterPath square;
    // There is a 4 % inset and a corner radius of 22 % of the size: at 64 px that is 2.56 px and
    // 14.08 px.
    square.addRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.22, s * 0.22);
    p.fillPath(square, tile);

    const QPointF centre(s * 0.5, s * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(TarnelTheme::primaryText);
    // Concentric discs with radii of 0.30, 0.22 and 0.10 of the size leave a ring and a lens. A
    // small translucent disc up and to the left is drawn over them.
    p.drawEllipse(centre, s * 0.30, s * 0.30);
    p.setBrush(TarnelTheme::previewBackground);
    p.drawEllipse(centre, s * 0.22, s * 0.22);
    p.setBrush(TarnelTheme::panelBackground.lighter(180));
    p.drawEllipse(centre, s * 0.10, s * 0.10);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre + QPointF(-s * 0.08, -s * 0.08), s * 0.04, s * 0.04);
    return pixmap;
}

} // namespace

QIcon tarnelMarkIcon()
{
    QIcon icon;
    // One pixmap per size lets QIcon pick the closest size instead of scaling a single image.
    for (int size : {16, 32, 64, 128, 256})
        icon.addPixmap(markPixmap(size));
    return icon;
}

QIcon applicationIconOrMark()
{
    const QIcon installed = QGuiApplication::windowIcon();
    // The drawn mark is used only when no window icon is set.
    return installed.isNull() ? tarnelMarkIcon() : installed;
}

} // namespace tarnel
