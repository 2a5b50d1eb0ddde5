/*
 * Reports the preview's drawing surface in device pixels, measuring the fullscreen view while one
 * is set and the main view otherwise. An event filter on both views re-measures after resize,
 * show, screen and contents-rect changes. onSurfaceChanged is called only when the size differs
 * from the one last reported.
 */
#include "app/window/view/preview_surface_watcher.h"

#include "app/core/thread_checks.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace tarnel
{
namespace
{

PixelSize devicePixelsOf(const QWidget *view)
{
    if (!view)
        return {};
    // The contents rect leaves out the margins. It is scaled by the device pixel ratio and
    // rounded; for example, 801x601 at a ratio of 1.5 gives 1202x902.
    const QSize logical = view->contentsRect().size();
    const double ratio = view->devicePixelRatioF();
    return PixelSize{int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))};
}

bool changesSurface(QEvent::Type type)
{
    return type == QEvent::Resize || type == QEvent::Show || type == QEvent::ScreenChangeInternal ||
           type == QEvent::ContentsRectChange;
}

} // namespace

PreviewSurfaceWatcher::PreviewSurfaceWatcher(QWidget *mainView, QObject *parent)
    : QObject(parent), main_(mainView)
{
    // A null main view is measured as an empty size.
    if (mainView)
        mainView->installEventFilter(this);
}

void PreviewSurfaceWatcher::setFullscreenView(QWidget *view)
{
    TARNEL_ASSERT_UI_THREAD();
    // The previous fullscreen view stops being watched, so its events no longer trigger a check.
    if (fullscreen_)
        fullscreen_->removeEventFilter(this);
    fullscreen_ = view;
    if (view)
        view->installEventFilter(this);
    // Switching views changes which size is measured, so the surface is checked at once.
    check();
}

PixelSize PreviewSurfaceWatcher::surface() const
{
    return fullscreen_ ? devicePixelsOf(fullscreen_) : devicePixelsOf(main_);
}

bool PreviewSurfaceWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (changesSurface(event->type()))
        check();
    // The filter only observes; every event is passed on unchanged.
    return QObject::eventFilter(watched, event);
}

void PreviewSurfaceWatcher::check()
{
    const PixelSize now = surface();
    // Repeated events of the same size are not reported again.
    if (now == told_)
        return;
    told_ = now;
    if (onSurfaceChanged)
        onSurfaceChanged(now);
}

} // namespace tarnel
