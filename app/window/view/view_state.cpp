#include "app/window/view/view_state.h"

#include "app/camera/camera_controller.h"
#include "app/core/thread_checks.h"
#include "app/window/window_settings.h"
#include "app/window/zoom_model.h"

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
    applySliderValue(0);
    zoomFactor_ = zoomFactorForSliderValue(zoomSlider_->value());
    zoomAnimationTargetFactor_ = zoomFactor_;
    connect(zoomSlider_, &QSlider::valueChanged, this, [this] {
        if (!applyingSliderValue_)
            zoomSliderChanged();
    });
    pushViewOptions(std::max(zoomFactor_, 1.0));
}

ViewState::~ViewState() = default;

void ViewState::showCameraFrame(const QImage &frame)
{
    TARNEL_ASSERT_UI_THREAD();
    lastRawFrame_ = frame;
    display(frame);
}

void ViewState::display(const QImage &frame)
{
    lastProcessedFrame_ = pipeline_.process(frame, zoomFactor_, horizontalMirror_, rotationDegrees_);
    if (onFrameProcessed)
        onFrameProcessed(lastProcessedFrame_);
}

void ViewState::redisplay()
{
    if (!lastRawFrame_.isNull())
        display(lastRawFrame_);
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
    if (camera_)
        camera_->updateMovieOutputViewOptions(horizontalMirror_, rotationDegrees_, factor);
}

void ViewState::applySliderValue(int value)
{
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
    if (lastRawFrame_.isNull()) {
        zoomAnimationTimer_->stop();
        zoomFactor_ = target;
        zoomAnimationTargetFactor_ = target;
        pushViewOptions(target);
        zoomSettled();
        return;
    }
    if (std::abs(zoomFactor_ - target) < 0.001) {
        zoomAnimationTimer_->stop();
        zoomFactor_ = target;
        pushViewOptions(target);
        display(lastRawFrame_);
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
}

void ViewState::zoomAnimationTick()
{
    const ZoomAnimation animation{zoomAnimationStartFactor_, zoomAnimationTargetFactor_,
                                  zoomAnimationStartTime_, zoomAnimationDuration};
    const double now = scheduler_.now();
    zoomFactor_ = animation.factorAt(now);
    pushViewOptions(zoomFactor_);
    if (!animation.isFinished(now)) {
        redisplay();
        return;
    }
    // The last tick lands exactly on the target and draws once.
    zoomFactor_ = zoomAnimationTargetFactor_;
    pushViewOptions(zoomFactor_);
    redisplay();
    zoomAnimationTimer_->stop();
    zoomSettled();
}

void ViewState::zoomSettled() const
{
    qCInfo(lcView, "zoom %.2f", zoomFactor_);
}

void ViewState::increaseZoom()
{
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
    zoomAnimationTimer_->stop();
    applySliderValue(0);
    zoomFactor_ = 1.0;
    zoomAnimationStartFactor_ = 1.0;
    zoomAnimationTargetFactor_ = 1.0;
    pushViewOptions(1.0);
}

void ViewState::setHorizontalMirror(bool on)
{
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
}

} // namespace tarnel
