// The preview's image path and the view settings: zoom with its animation, mirror, rotation.

#include "app/window/main_window_controller.h"

#include "app/core/localization.h"
#include "app/window/preview_container.h"
#include "app/window/preview_image_view.h"
#include "app/window/segmented_control.h"
#include "app/window/toggle_switch.h"
#include "app/window/window_settings.h"
#include "app/window/window_texts.h"

#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace tarnel
{

// The result is kept in lastProcessedFrame so a reconnect can hold it on screen. A new frame ends
// both the black message and the frozen reconnect bar, but it leaves a showing transient toast
// alone.
void MainWindowController::display(const QImage &frame)
{
    const QImage shown = viewTransformContext.process(frame, zoomFactor, horizontalMirror, rotationDegrees);
    lastProcessedFrame = shown;
    preview->setImage(shown);
    if (fullscreenImageView)
        fullscreenImageView->setImage(shown);
    if (previewDisconnectedLabel->isVisibleTo(previewContainer)) {
        previewDisconnectedLabel->hide();
        syncFullscreenPreviewOverlays();
    }
    if (isHoldingLastFrameDuringReconnect || previewShowsPersistentReconnectStatus) {
        isHoldingLastFrameDuringReconnect = false;
        previewShowsPersistentReconnectStatus = false;
        previewActionResetWorkItem->stop();
        previewActionShowsTransientToast = false;
        previewActionBar->hide();
        syncFullscreenPreviewOverlays();
    }
}

QImage MainWindowController::cropForZoom(const QImage &image) const
{
    return viewTransformContext.cropForZoom(image, zoomFactor);
}

QImage MainWindowController::applyViewTransform(const QImage &image) const
{
    return viewTransformContext.applyViewTransform(image, horizontalMirror, rotationDegrees);
}

// The camera's movie output gets the same mirror and rotation with the given zoom; nothing is sent
// without a camera.
void MainWindowController::pushViewOptions(double factor)
{
    if (camera)
        camera->updateMovieOutputViewOptions(horizontalMirror, rotationDegrees, factor);
}

// applyingSliderValue is true only during setValue, so code reacting to the slider can tell this
// move from the user's.
void MainWindowController::applySliderValue(int value)
{
    applyingSliderValue = true;
    zoomSlider->setValue(value);
    applyingSliderValue = false;
}

// A target below 1.0 is raised to 1.0. With no frame yet, the factor jumps to the target. Within
// 0.001 of the target, it snaps and redraws once. Otherwise a timer animates from the current
// factor, even one taken mid-animation.
void MainWindowController::animateZoom(double target)
{
    target = std::max(target, 1.0);
    if (lastRawFrame.isNull()) {
        zoomAnimationTimer->stop();
        zoomFactor = target;
        zoomAnimationTargetFactor = target;
        pushViewOptions(target);
        return;
    }
    if (std::abs(zoomFactor - target) < 0.001) {
        zoomAnimationTimer->stop();
        zoomFactor = target;
        pushViewOptions(target);
        display(lastRawFrame);
        return;
    }
    zoomAnimationTimer->stop();
    zoomAnimationStartFactor = zoomFactor;
    zoomAnimationTargetFactor = target;
    zoomAnimationStartTime = env_.scheduler->now();
    QPointer<MainWindowController> self(this);
    zoomAnimationTimer->start(zoomAnimationInterval, true, [self] {
        if (self)
            self->zoomAnimationTick();
    });
}

// The factor is computed from the stored start, target, start time and duration, then pushed to
// the camera, and the last raw frame is redrawn at that zoom.
void MainWindowController::zoomAnimationTick()
{
    const ZoomAnimation animation{zoomAnimationStartFactor, zoomAnimationTargetFactor, zoomAnimationStartTime,
                                  zoomAnimationDuration};
    const double now = env_.scheduler->now();
    zoomFactor = animation.factorAt(now);
    pushViewOptions(zoomFactor);
    if (!animation.isFinished(now)) {
        if (!lastRawFrame.isNull())
            display(lastRawFrame);
        return;
    }
    // The last tick lands exactly on the target and draws once.
    zoomFactor = zoomAnimationTargetFactor;
    pushViewOptions(zoomFactor);
    if (!lastRawFrame.isNull())
        display(lastRawFrame);
    zoomAnimationTimer->stop();
}

// The slider moves one step, clamped at its maximum, and the zoom animates to that step's factor.
// decreaseZoom does the same at the minimum.
void MainWindowController::increaseZoom()
{
    applySliderValue(std::min(zoomSlider->value() + 1, zoomSlider->maximum()));
    animateZoom(zoomFactorForSliderValue(zoomSlider->value()));
}

void MainWindowController::decreaseZoom()
{
    applySliderValue(std::max(zoomSlider->value() - 1, zoomSlider->minimum()));
    animateZoom(zoomFactorForSliderValue(zoomSlider->value()));
}

void MainWindowController::resetZoom()
{
    applySliderValue(0);
    animateZoom(1.0);
}

void MainWindowController::zoomInClicked()
{
    increaseZoom();
}

void MainWindowController::zoomOutClicked()
{
    decreaseZoom();
}

void MainWindowController::resetZoomClicked()
{
    resetZoom();
}

// During a drag, each new slider value retargets the running animation from wherever it has got
// to.
void MainWindowController::zoomSliderChanged()
{
    animateZoom(zoomFactorForSliderValue(zoomSlider->value()));
}

// Unlike resetZoom, this jumps to 1.0 with no animation or redraw, and it clears start and target
// so no old animation values carry over.
void MainWindowController::resetImageZoomToDefaultForNewSession()
{
    zoomAnimationTimer->stop();
    applySliderValue(0);
    zoomFactor = 1.0;
    zoomAnimationStartFactor = 1.0;
    zoomAnimationTargetFactor = 1.0;
    pushViewOptions(1.0);
}

// The state is stored, pushed to the camera and redrawn. Passing false for restartIfActive means
// quick toggling never blinks the 1.5 s toast.
void MainWindowController::mirrorChanged()
{
    horizontalMirror = mirrorSwitch->isChecked();
    window_settings::storeMirror(horizontalMirror);
    pushViewOptions(std::max(zoomFactor, 1.0));
    if (!lastRawFrame.isNull())
        display(lastRawFrame);
    const QString state =
        horizontalMirror ? localizedUiText(QStringLiteral("On")) : localizedUiText(QStringLiteral("Off"));
    showPreviewToast(QStringLiteral("="),
                     localizedUiText(QStringLiteral("Horizontal Mirror")) + QStringLiteral("  ") + state,
                     QStringLiteral("mirror"), 1.5, false);
}

void MainWindowController::mirrorLabelClicked()
{
    mirrorSwitch->setChecked(!mirrorSwitch->isChecked());
    mirrorChanged();
}

// Segments 0 to 3 map to 0, 90, 180 and 270 degrees; segment 2 gives the toast "Rotation  180°".
// Any other index keeps the previous angle, which is still stored and announced.
void MainWindowController::rotationChanged()
{
    static constexpr int angles[] = {0, 90, 180, 270};
    const int segment = rotationSegmented->selectedSegment();
    if (segment >= 0 && segment < 4)
        rotationDegrees = angles[segment];
    window_settings::storeRotation(rotationDegrees);
    pushViewOptions(std::max(zoomFactor, 1.0));
    if (!lastRawFrame.isNull())
        display(lastRawFrame);
    showPreviewToast(QStringLiteral("\u21BB"),
                     localizedUiText(QStringLiteral("Rotation")) + QStringLiteral("  ") +
                         QString::number(rotationDegrees) + QStringLiteral("°"),
                     QStringLiteral("rotation"), 1.5, false);
}

} // namespace tarnel
