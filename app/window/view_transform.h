#pragma once
// The preview's image path: zoom crop about the centre, a size cap with nearest-neighbour
// scaling, then mirror and rotation. Images are 32-bit (Qt's RGB32/ARGB32, libyuv's ARGB);
// the pixel work is libyuv's. Every step degrades to its input when it cannot be done.
//
// PreviewImagePipeline lives on the UI thread. Per frame it allocates at most one image, the
// one put on screen: the crop shares the frame's pixels, and a scaled frame that is then
// mirrored or rotated passes through a scratch buffer kept between frames.

#include <QImage>
#include <QRect>
#include <QSize>

namespace tarnel
{

inline constexpr int maxPreviewPixelWidth = 960;
inline constexpr int maxPreviewPixelHeight = 540;
// Factors this close to 1 show the whole frame.
inline constexpr double zoomCropThreshold = 1.01;

// The centred crop rectangle for a zoom factor, rounded outward to whole pixels and kept inside
// the image. The whole image when the factor is at most zoomCropThreshold.
QRect zoomCropRect(QSize imageSize, double zoomFactor);

// The size after the preview cap: unchanged when it fits in maxWidth × maxHeight, otherwise
// scaled by min(maxWidth / w, maxHeight / h), truncated, at least 1 × 1.
QSize previewCapSize(QSize imageSize, int maxWidth = maxPreviewPixelWidth,
                     int maxHeight = maxPreviewPixelHeight);

// Rotation angles the view offers; anything else is treated as 0.
bool isSupportedRotation(int degrees);

class PreviewImagePipeline
{
  public:
    // The zoomed part of the image. Shares the image's pixels (no copy); the image itself when
    // nothing is cropped or the crop cannot be made.
    QImage cropForZoom(const QImage &image, double zoomFactor) const;

    // The image redrawn at exactly width × height with nearest-neighbour sampling; a null image
    // when the size is not positive or the image cannot be read.
    QImage scaleImage(const QImage &image, int width, int height) const;

    // Mirror left-right first, then rotate counter-clockwise (as seen on screen) by
    // rotationDegrees (0, 90, 180 or 270). The image itself when there is nothing to do; a null
    // image when the transform cannot be done.
    QImage applyViewTransform(const QImage &image, bool horizontalMirror, int rotationDegrees) const;

    // The whole display path: crop, cap, transform.
    QImage process(const QImage &frame, double zoomFactor, bool horizontalMirror, int rotationDegrees);

  private:
    QImage transformInto(const QImage &image, bool horizontalMirror, int rotationDegrees,
                         QImage output) const;

    QImage scratch_; // the capped image when a transform follows; reused while its size holds
};

} // namespace tarnel
