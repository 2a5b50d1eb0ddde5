#include "app/window/widgets/zoom_slider.h"

#include "app/window/widgets/tarnel_theme.h"

#include <QEvent>

namespace tarnel
{

using namespace TarnelTheme;

ZoomSlider::ZoomSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setTracking(true);
    setTickPosition(QSlider::NoTicks);
    setPageStep(1);
    applyGrooveStyle();
}

void ZoomSlider::changeEvent(QEvent *event)
{
    QSlider::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        applyGrooveStyle();
}

// The style sheet's "sub-page" is always the groove left of the handle, whichever end the
// minimum is at; with the minimum on the right the filled part is the "add-page".
void ZoomSlider::applyGrooveStyle()
{
    const bool minimumOnRight = (layoutDirection() == Qt::RightToLeft) != invertedAppearance();
    const QString filled = cssColor(blue);
    const QString empty = cssColor(buttonBorder);
    setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                       "QSlider::add-page:horizontal { background: %3; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %4; width: 14px; height: 14px;"
                       " margin: -5px 0; border-radius: 7px; }")
            .arg(empty, minimumOnRight ? empty : filled, minimumOnRight ? filled : empty,
                 cssColor(primaryText)));
}

} // namespace tarnel
