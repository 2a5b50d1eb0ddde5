#pragma once
// The preview's image path: zoom crop about the centre, a size cap with nearest-neighbour
// scaling, then mirror and rotation, by the rules of app/camera/view_geometry.h. Images are
// 32-bit (Qt's RGB32/ARGB32, libyuv's ARGB); the pixel work is libyuv's. Every step degrades
// to its input when it cannot be done.
//
// PreviewImagePipeline lives on the UI thread. Per frame it allocates at most one image, the
// one put on screen: the crop shares the frame's pixels, and a scaled frame that is then
// mirrored or rotated passes through a scratch buffer kept between frames.

#include "app/camera/view_geometry.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace tarnel
{

// zoomCropRect() and previewCapSize() of the view geometry in Qt's types.
QRect zoomCropQRect(QSize imageSize, double zoomFactor);
QSize previewCapQSize(QSize imageSize);

class PreviewImagePipeline
{
  public:
    // The zoomed part of the image. Shares the image's pixels (no copy); the image itself when
    // nothing is cropped or the crop cannot be made.
    QImage cropForZoom(const QImage &image, double zoomFactor) const;

    // The image redrawn at exactly width × height, nearest-neighbour unless `smooth` (bilinear,
    // box-filtered when shrinking); a null image when the size is not positive or the image
    // cannot be read.
    QImage scaleImage(const QImage &image, int width, int height, bool smooth = false) const;

    // Mirror left-right first, then rotate counter-clockwise (as seen on screen) by
    // rotationDegrees (0, 90, 180 or 270; anything else counts as 0). The image itself when
    // there is nothing to do; a null image when the transform cannot be done.
    QImage applyViewTransform(const QImage &image, bool horizontalMirror, int rotationDegrees) const;

    // The whole display path: crop, cap, transform.
    QImage process(const QImage &frame, double zoomFactor, bool horizontalMirror, int rotationDegrees);

  private:
    QImage transformInto(const QImage &image, bool horizontalMirror, int rotationDegrees,
                         QImage output) const;

    QImage scratch_; // the capped image when a transform follows; reused while its size holds
};

} // namespace tarnel
