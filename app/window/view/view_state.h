#pragma once
// How the live picture is shown: the software zoom with its animation, the horizontal mirror
// and the rotation, and the display path that applies them to each preview image. The view is
// copied into the camera controller so that recordings show what the screen shows and preview
// images are made for the region on screen at the surface's device pixels; the mirror and
// rotation are remembered in the settings.
//
// A preview image shows the region its view asked for; the display cuts the current zoom's
// region out of it, or draws it in place when the zoom has widened since, so the animation
// stays smooth while frames for the new zoom are on their way. While the picture is held
// during a reconnect, zoom redraws the held image.
//
// Thread: UI thread only. The zoom animation runs on a UiTimer holding the state through a
// QPointer.

#include "app/camera/region_preview_renderer.h"
#include "app/core/ui_scheduler.h"
#include "app/window/view/view_transform.h"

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
    // Receives the held picture redrawn for a new zoom, mirror or rotation.
    std::function<void(const QImage &)> onHeldFrameRedrawn;

    // A new preview image: kept as the newest and displayed.
    void showCameraFrame(const RegionPreviewImage &preview);
    // Forgets the newest preview image (the camera went away); it is kept as the held picture
    // that view changes redraw until the next image arrives.
    void clearLastRawFrame();
    // The newest preview image as delivered, and the part of the frame it shows.
    const QImage &lastRawFrame() const { return lastPreview_.image; }
    const RegionPreview &lastRawFrameShows() const { return lastPreview_.shows; }
    bool lastRawFrameShowsWholeFrame() const;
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

    // The device pixels of the largest surface showing the preview.
    void setPreviewSurface(PixelSize devicePixels);
    // What preview images are asked for: while the zoom animates, the wider of the current and
    // the target zoom, so that every image covers what the coming ticks show.
    PreviewView previewView() const;

  private:
    void display(const RegionPreviewImage &preview);
    void redisplay();
    void pushViewOptions(double zoomFactor);
    void refreshPreview();
    bool hasPicture() const;
    void zoomAnimationTick();
    void zoomSettled();
    void applySliderValue(int value);
    void zoomSliderChanged();

    std::shared_ptr<CameraController> camera_;
    QSlider *zoomSlider_;
    bool applyingSliderValue_ = false; // the state moves the slider itself: no action
    PreviewImagePipeline pipeline_;
    RegionPreviewImage lastPreview_;
    RegionPreviewImage heldPreview_; // the picture held after the camera went away
    QImage lastProcessedFrame_;
    PixelSize previewSurface_;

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
