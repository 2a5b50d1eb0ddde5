#pragma once
// How the live picture is shown: the software zoom with its animation, the horizontal mirror
// and the rotation, and the display path that applies them to each camera frame. The view is
// copied into the camera controller so that recordings show what the screen shows, and the
// mirror and rotation are remembered in the settings.
//
// Thread: UI thread only. The zoom animation runs on a UiTimer holding the state through a
// QPointer.

#include "app/core/ui_scheduler.h"
#include "app/window/view_transform.h"

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>

class QSlider;

namespace tarnel
{

class CameraController;

class ViewState : public QObject
{
    Q_OBJECT
  public:
    // `zoomSlider` is borrowed and must outlive the state; `camera` may be null (no engine).
    ViewState(UiScheduler &scheduler, std::shared_ptr<CameraController> camera, QSlider *zoomSlider,
              QObject *parent = nullptr);
    ~ViewState() override;

    // Receives every processed picture, ready to be put on screen.
    std::function<void(const QImage &)> onFrameProcessed;

    // A new camera frame: kept as the newest raw frame and displayed.
    void showCameraFrame(const QImage &frame);
    // Forgets the newest raw frame (the camera went away).
    void clearLastRawFrame() { lastRawFrame_ = QImage(); }
    const QImage &lastRawFrame() const { return lastRawFrame_; }
    const QImage &lastProcessedFrame() const { return lastProcessedFrame_; }

    double zoomFactor() const { return zoomFactor_; }
    bool isZoomAnimating() const;
    void animateZoom(double target);
    void increaseZoom();
    void decreaseZoom();
    void resetZoom();
    // A new session starts unzoomed, without animation.
    void resetImageZoomToDefaultForNewSession();

    bool horizontalMirror() const { return horizontalMirror_; }
    int rotationDegrees() const { return rotationDegrees_; }
    void setHorizontalMirror(bool on);
    void setRotationDegrees(int degrees);

    QImage cropForZoom(const QImage &image) const;
    QImage applyViewTransform(const QImage &image) const;

  private:
    void display(const QImage &frame);
    void redisplay();
    void pushViewOptions(double zoomFactor);
    void zoomAnimationTick();
    void zoomSettled() const;
    void applySliderValue(int value);
    void zoomSliderChanged();

    std::shared_ptr<CameraController> camera_;
    QSlider *zoomSlider_;
    bool applyingSliderValue_ = false; // the state moves the slider itself: no action
    PreviewImagePipeline pipeline_;
    QImage lastRawFrame_;
    QImage lastProcessedFrame_;

    UiScheduler &scheduler_;
    double zoomFactor_ = 1.0;
    std::unique_ptr<UiTimer> zoomAnimationTimer_;
    double zoomAnimationStartFactor_ = 1.0;
    double zoomAnimationTargetFactor_ = 1.0;
    double zoomAnimationStartTime_ = 0;

    bool horizontalMirror_ = false;
    int rotationDegrees_ = 0;
};

} // namespace tarnel
