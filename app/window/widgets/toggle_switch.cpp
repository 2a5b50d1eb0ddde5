/*
 * Paints a checkable button as a pill-shaped track with a round knob at the left when off and at
 * the right when on, its colours taken from the theme.
 */
#include "app/window/widgets/toggle_switch.h"

#include "app/window/widgets/tarnel_theme.h"

#include <QPainter>

namespace tarnel
{

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Fixed at the 32×18 size hint, which the drawing below assumes.
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height makes both ends round.
    const double radius = track.height() / 2;
    painter.setPen(QPen(TarnelTheme::buttonBorder, 1));
    painter.setBrush(isChecked() ? TarnelTheme::blueButton : TarnelTheme::buttonBackground);
    painter.drawRoundedRect(track, radius, radius);
    // For the 17-unit track height the knob is 13, leaving a 2-unit margin all round.
    const double knob = track.height() - 4;
    // Example: the track spans 0.5 to 31.5, so the knob's left edge is 16.5 when on and 2.5 when
    // off.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    // A disabled switch shows a muted knob.
    painter.setBrush(isEnabled() ? TarnelTheme::primaryText : TarnelTheme::mutedText);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace tarnel
