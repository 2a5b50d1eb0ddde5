/*
 * Keeps the software zoom, mirror and rotation, applies them to each preview image and copies them
 * to the camera controller. Each change follows one order: update the field, then pushViewOptions
 * so the controller asks for images of the new view, then redisplay the newest or held image. Once
 * the view is at rest, refreshPreview asks the camera for a fresh image. Zoom changes ease through
 * zoomAnimationTick on a timer. The slider is always written through applySliderValue, so its
 * valueChanged does not start a second animation.
 */
#include "app/window/view/view_state.h"

#include "app/camera/camera_controller.h"
#include "app/core/thread_checks.h"
#include "app/window/settings/window_settings.h"
#include "app/window/view/region_display.h"
#include "app/window/view/zoom_model.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace tarnel
{

// "zoom 1.20" each time the zoom comes to rest: how scripted checks see a button press act.
Q_LOGGING_CATEGORY(lcView, "tarnel.view", QtWarningMsg)

ViewState::ViewState(UiScheduler &scheduler, std::shared_ptr<CameraController> camera, QSlider *zoomSlider,
                     QObject *parent)
    : QObject(parent), camera_(std::move(camera)), zoomSlider_(zoomSlider), scheduler_(scheduler),
      zoomAnimationTimer_(scheduler.createTimer(this)), horizontalMirror_(window_settings::savedMirror()),
      rotationDegrees_(window_settings::savedRotation())
{
    zoomSlider_->setRange(zoomSliderMinimum, zoomSliderMaximum);
    // The slider is set to 0 with the guard on, so no animation starts; the factor is then read
    // back from it (0 gives 1.0).
    applySliderValue(0);
    zoomFactor_ = zoomFactorForSliderValue(zoomSlider_->value());
    zoomAnimationTargetFactor_ = zoomFactor_;
    connect(zoomSlider_, &QSlider::valueChanged, this, [this] {
        if (!applyingSliderValue_)
            zoomSliderChanged();
    });
    // The camera learns the starting view, including the mirror and rotation loaded from the
    // settings.
    pushViewOptions(std::max(zoomFactor_, 1.0));
}

ViewState::~ViewState() = default;

void ViewState::showCameraFrame(const RegionPreviewImage &preview)
{
    TARNEL_ASSERT_UI_THREAD();
    lastPreview_ = preview;
    // A fresh image ends any held picture.
    heldPreview_ = {};
    display(preview);
    if (onFrameProcessed)
        onFrameProcessed(lastProcessedFrame_);
}

void ViewState::clearLastRawFrame()
{
    TARNEL_ASSERT_UI_THREAD();
    // Only a real image replaces the held one, so a second call in a row keeps the held picture.
    if (!lastPreview_.image.isNull())
        heldPreview_ = std::move(lastPreview_);
    lastPreview_ = {};
}

bool ViewState::lastRawFrameShowsWholeFrame() const
{
    const RegionPreview &shows = lastPreview_.shows;
    // True when the image's region is the frame rectangle at the origin, e.g. {0,0,1920,1080} for
    // a 1920×1080 frame.
    return shows.region == PixelRect{0, 0, shows.frameSize.width, shows.frameSize.height};
}

void ViewState::display(const RegionPreviewImage &preview)
{
    const QImage picture = regionImageForZoom(preview, zoomFactor_);
    lastProcessedFrame_ = pipeline_.applyViewTransform(picture, horizontalMirror_, rotationDegrees_);
}

void ViewState::redisplay()
{
    // The newest image wins; the held one is drawn only while nothing has arrived since
    // clearLastRawFrame.
    if (!lastPreview_.image.isNull()) {
        display(lastPreview_);
        if (onFrameProcessed)
            onFrameProcessed(lastProcessedFrame_);
    } else if (!heldPreview_.image.isNull()) {
        display(heldPreview_);
        if (onHeldFrameRedrawn)
            onHeldFrameRedrawn(lastProcessedFrame_);
    }
}

bool ViewState::hasPicture() const
{
    return !lastPreview_.image.isNull() || !heldPreview_.image.isNull();
}

QImage ViewState::cropForZoom(const QImage &image) const
{
    return pipeline_.cropForZoom(image, zoomFactor_);
}

QImage ViewState::applyViewTransform(const QImage &image) const
{
    return pipeline_.applyViewTransform(image, horizontalMirror_, rotationDegrees_);
}

void ViewState::pushViewOptions(double factor)
{
    if (!camera_)
        return;
    camera_->updateMovieOutputViewOptions(horizontalMirror_, rotationDegrees_, factor);
    camera_->updatePreviewView(previewView());
}

PreviewView ViewState::previewView() const
{
    double zoom = zoomFactor_;
    // Example: zooming out from 3.0 to 1.4, a tick at factor 2.2 asks for 1.4's wider region.
    // Zooming in from 1.4 to 3.0, it asks for the current factor. The result is never below 1.0.
    if (isZoomAnimating())
        zoom = std::min(zoom, zoomAnimationTargetFactor_);
    return PreviewView{std::max(zoom, 1.0), horizontalMirror_, rotationDegrees_, previewSurface_};
}

void ViewState::setPreviewSurface(PixelSize devicePixels)
{
    TARNEL_ASSERT_UI_THREAD();
    // A resize to the same size does nothing.
    if (devicePixels == previewSurface_)
        return;
    previewSurface_ = devicePixels;
    pushViewOptions(std::max(zoomFactor_, 1.0));
    refreshPreview();
}

// The newest frame once more for a view that changed at rest, rather than waiting for the
// camera's next frame (a paused or slow camera would otherwise leave the picture coarse).
void ViewState::refreshPreview()
{
    if (camera_ && !lastPreview_.image.isNull())
        camera_->refreshPreview();
}

void ViewState::applySliderValue(int value)
{
    // valueChanged fires inside setValue on this thread, so the flag must be set around the call
    // for the handler to skip it.
    applyingSliderValue_ = true;
    zoomSlider_->setValue(value);
    applyingSliderValue_ = false;
}

bool ViewState::isZoomAnimating() const
{
    return zoomAnimationTimer_->isActive();
}

void ViewState::animateZoom(double target)
{
    TARNEL_ASSERT_UI_THREAD();
    target = std::max(target, 1.0);
    // With nothing on screen there is nothing to ease, so the factor jumps to the target at once.
    if (!hasPicture()) {
        zoomAnimationTimer_->stop();
        zoomFactor_ = target;
        zoomAnimationTargetFactor_ = target;
        pushViewOptions(target);
        zoomSettled();
        return;
    }
    // Already within 0.001 of the target: snap to it and draw once, without the timer.
    if (std::abs(zoomFactor_ - target) < 0.001) {
        zoomAnimationTimer_->stop();
        zoomFactor_ = target;
        pushViewOptions(target);
        redisplay();
        zoomSettled();
        return;
    }
    zoomAnimationTimer_->stop();
    zoomAnimationStartFactor_ = zoomFactor_;
    zoomAnimationTargetFactor_ = target;
    zoomAnimationStartTime_ = scheduler_.now();
    QPointer<ViewState> self(this);
    zoomAnimationTimer_->start(zoomAnimationInterval, true, [self] {
        if (self)
            self->zoomAnimationTick();
    });
    // Zooming out, images for the target's wider region are asked for from now on.
    pushViewOptions(zoomFactor_);
    refreshPreview();
}

void ViewState::zoomAnimationTick()
{
    // Example: easing from 1.0 to 2.0, halfway through the 0.16 s smoothstep gives 0.5, so the
    // factor is 1.5.
    const ZoomAnimation animation{zoomAnimationStartFactor_, zoomAnimationTargetFactor_,
                                  zoomAnimationStartTime_, zoomAnimationDuration};
    const double now = scheduler_.now();
    zoomFactor_ = animation.factorAt(now);
    pushViewOptions(zoomFactor_);
    // While the animation runs, each tick draws at the eased factor and returns.
    if (!animation.isFinished(now)) {
        redisplay();
        return;
    }
    // The last tick lands exactly on the target and draws once.
    zoomFactor_ = zoomAnimationTargetFactor_;
    pushViewOptions(zoomFactor_);
    redisplay();
    // Stopped here, so isZoomAnimating reads false from now on and previewView no longer widens.
    zoomAnimationTimer_->stop();
    zoomSettled();
}

void ViewState::zoomSettled()
{
    qCInfo(lcView, "zoom %.2f", zoomFactor_);
    refreshPreview();
}

void ViewState::increaseZoom()
{
    // Example: a slider at 5 goes to 6, factor 2.2. At the maximum of 20 it stays put, and
    // animateZoom snaps in place.
    applySliderValue(std::min(zoomSlider_->value() + 1, zoomSlider_->maximum()));
    animateZoom(zoomFactorForSliderValue(zoomSlider_->value()));
}

void ViewState::decreaseZoom()
{
    applySliderValue(std::max(zoomSlider_->value() - 1, zoomSlider_->minimum()));
    animateZoom(zoomFactorForSliderValue(zoomSlider_->value()));
}

void ViewState::resetZoom()
{
    applySliderValue(0);
    animateZoom(1.0);
}

void ViewState::zoomSliderChanged()
{
    animateZoom(zoomFactorForSliderValue(zoomSlider_->value()));
}

void ViewState::resetImageZoomToDefaultForNewSession()
{
    // Sets every zoom field to 1.0 directly, with no redraw and no settled log line.
    zoomAnimationTimer_->stop();
    applySliderValue(0);
    zoomFactor_ = 1.0;
    zoomAnimationStartFactor_ = 1.0;
    zoomAnimationTargetFactor_ = 1.0;
    pushViewOptions(1.0);
}

void ViewState::setHorizontalMirror(bool on)
{
    // Stored in the settings at once, before the camera and the display are updated.
    horizontalMirror_ = on;
    window_settings::storeMirror(on);
    pushViewOptions(std::max(zoomFactor_, 1.0));
    redisplay();
}

void ViewState::setRotationDegrees(int degrees)
{
    rotationDegrees_ = degrees;
    window_settings::storeRotation(degrees);
    pushViewOptions(std::max(zoomFactor_, 1.0));
    redisplay();
    refreshPreview(); // a quarter turn changes which side of the surface bounds the frame's width
}

} // namespace tarnel
