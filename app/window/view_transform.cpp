/*
 * Turns each camera frame into the preview image: `process` crops about the centre for zoom with
 * `cropForZoom`, caps the size with `previewCapSize`, scales nearest-neighbour, then mirrors and
 * rotates in `transformInto`. Inputs that are not 32-bit are converted to RGB32 by `asArgb`, so
 * libyuv only ever sees four bytes per pixel. When a frame is both scaled and transformed, the
 * scaled pixels go into the member `scratch_`, which is reused across frames. Each step keeps its
 * input when it fails.
 */
#include "app/window/view_transform.h"

#include <libyuv/planar_functions.h>
#include <libyuv/rotate_argb.h>
#include <libyuv/scale_argb.h>

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tarnel
{
namespace
{

// Formats whose pixels are one 32-bit word each; these go to libyuv as they are, without a
// conversion.
bool isFourByteFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Four bytes per pixel in libyuv's ARGB order; converts only the unusual inputs.
QImage asArgb(const QImage &image)
{
    // A null image comes back null, and callers test for that. Any other format is converted to
    // RGB32.
    if (image.isNull() || isFourByteFormat(image.format()))
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// An image of the requested size, reusing `candidate` when it already has it and nobody else
// holds its pixels.
QImage imageOfSize(QImage candidate, QSize size, QImage::Format format)
{
    // Reuse needs a matching size and format and no other holder of the pixels; writing through
    // bits() into a shared image would copy it anyway.
    if (candidate.size() == size && candidate.format() == format && candidate.isDetached())
        return candidate;
    return QImage(size, format);
}

} // namespace

// Example: 1920×1080 at zoom 2.0 gives a 960×540 crop at (480, 270). With an odd fit, 1001 wide at
// zoom 3 gives x ≈ 333.67 and a width of about 333.67; rounding outward gives left 333 and right
// 668, so 335 pixels.
QRect zoomCropRect(QSize imageSize, double zoomFactor)
{
    const QRect whole(QPoint(0, 0), imageSize);
    // The negated comparison also sends a NaN factor to the whole image.
    if (!(zoomFactor > zoomCropThreshold) || imageSize.isEmpty())
        return whole;
    const double w = imageSize.width();
    const double h = imageSize.height();
    // At least one pixel, so an enormous factor still yields a crop.
    const double cropWidth = std::max(w / zoomFactor, 1.0);
    const double cropHeight = std::max(h / zoomFactor, 1.0);
    const double x = (w - cropWidth) * 0.5;
    const double y = (h - cropHeight) * 0.5;
    const int left = static_cast<int>(std::floor(x));
    const int top = static_cast<int>(std::floor(y));
    const int right = static_cast<int>(std::ceil(x + cropWidth));
    const int bottom = static_cast<int>(std::ceil(y + cropHeight));
    // The two-point QRect constructor is inclusive, hence the minus one on the far corner.
    const QRect crop = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & whole;
    return crop.isEmpty() ? whole : crop;
}

// Example: 1920×1080 under 960×540 gives s = 0.5 and 960×540; 4000×1000 gives s = min(0.24, 0.54)
// = 0.24 and 960×240.
QSize previewCapSize(QSize imageSize, int maxWidth, int maxHeight)
{
    const int w = imageSize.width();
    const int h = imageSize.height();
    // Empty or negative sizes pass through unchanged rather than dividing by zero.
    if (w <= 0 || h <= 0 || (w <= maxWidth && h <= maxHeight))
        return imageSize;
    const double s = std::min(static_cast<double>(maxWidth) / w, static_cast<double>(maxHeight) / h);
    return QSize(std::max(1, static_cast<int>(w * s)), std::max(1, static_cast<int>(h * s)));
}

bool isSupportedRotation(int degrees)
{
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

QImage PreviewImagePipeline::cropForZoom(const QImage &image, double zoomFactor) const
{
    const QRect crop = zoomCropRect(image.size(), zoomFactor);
    // The pixel offset below assumes four bytes per pixel, so other depths are left uncropped.
    if (crop.size() == image.size() || image.depth() != 32)
        return image;
    // A view into the frame's pixels; the copy of `image` handed to the clean-up keeps them alive.
    auto *owner = new QImage(image);
    // The start of the crop: `top` rows down and four bytes per pixel across. The view keeps the
    // frame's row stride.
    const uchar *first = owner->constBits() + crop.top() * owner->bytesPerLine() + crop.left() * 4;
    return QImage(
        first, crop.width(), crop.height(), owner->bytesPerLine(), owner->format(),
        [](void *info) { delete static_cast<QImage *>(info); }, owner);
}

// libyuv returns 0 on success; any other result yields a null image instead of a half-written one.
QImage PreviewImagePipeline::scaleImage(const QImage &image, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return {};
    const QImage source = asArgb(image);
    if (source.isNull())
        return {};
    QImage output(width, height, source.format());
    // A failed allocation gives a null QImage.
    if (output.isNull())
        return {};
    const int result = libyuv::ARGBScale(
        source.constBits(), static_cast<int>(source.bytesPerLine()), source.width(), source.height(),
        output.bits(), static_cast<int>(output.bytesPerLine()), width, height, libyuv::kFilterNone);
    return result == 0 ? output : QImage();
}

QImage PreviewImagePipeline::applyViewTransform(const QImage &image, bool horizontalMirror,
                                                int rotationDegrees) const
{
    // Mirrors the condition `process` uses for `transforms`. An empty output makes `transformInto`
    // allocate.
    if (!horizontalMirror && (rotationDegrees == 0 || !isSupportedRotation(rotationDegrees)))
        return image;
    return transformInto(image, horizontalMirror, rotationDegrees, QImage());
}

// `output` is a buffer to reuse when it already has the result's size and format. Otherwise a new
// image is made.
QImage PreviewImagePipeline::transformInto(const QImage &image, bool horizontalMirror, int rotationDegrees,
                                           QImage output) const
{
    const QImage source = asArgb(image);
    if (source.isNull())
        return {};
    // Unsupported angles act as 0, so a mirror-only request still goes through.
    const int degrees = isSupportedRotation(rotationDegrees) ? rotationDegrees : 0;
    // A plain quarter turn is faster through Qt's tiled rotation than through libyuv's.
    if (!horizontalMirror && (degrees == 90 || degrees == 270))
        return source.transformed(QTransform().rotate(-degrees), Qt::FastTransformation);
    const int w = source.width();
    const int h = source.height();
    // A quarter turn swaps the sides: 640×480 becomes 480×640.
    const QSize outSize = (degrees == 90 || degrees == 270) ? QSize(h, w) : QSize(w, h);
    output = imageOfSize(std::move(output), outSize, source.format());
    if (output.isNull())
        return {};

    const uint8_t *src = source.constBits();
    const int srcStride = static_cast<int>(source.bytesPerLine());
    uint8_t *dst = output.bits();
    const int dstStride = static_cast<int>(output.bytesPerLine());
    int result = -1;
    // libyuv turns clockwise; the view turns counter-clockwise. A left-right mirror followed by
    // a turn equals an upside-down read (negative height) followed by the opposite turn, so every
    // case is a single pass.
    if (!horizontalMirror) {
        // Without a mirror, the earlier return for quarter turns leaves 0 or 180 here. Both
        // callers in this file reach this point only with 180.
        result = libyuv::ARGBRotate(src, srcStride, dst, dstStride, w, h, libyuv::kRotate180);
    } else if (degrees == 0) {
        // Mirror with no turn: each row reversed.
        result = libyuv::ARGBMirror(src, srcStride, dst, dstStride, w, h);
    } else if (degrees == 180) {
        // Mirror plus half turn equals an upside-down copy. The negative height makes libyuv read
        // the bottom row first.
        result = libyuv::ARGBCopy(src, srcStride, dst, dstStride, w, -h);
    } else {
        // Mirror followed by a counter-clockwise quarter turn is a transpose: pixel (x, y) lands
        // at (y, x). The upside-down read followed by libyuv's clockwise kRotate90 gives the same
        // result.
        const libyuv::RotationMode mode = degrees == 90 ? libyuv::kRotate90 : libyuv::kRotate270;
        result = libyuv::ARGBRotate(src, srcStride, dst, dstStride, w, -h, mode);
    }
    return result == 0 ? output : QImage();
}

QImage PreviewImagePipeline::process(const QImage &frame, double zoomFactor, bool horizontalMirror,
                                     int rotationDegrees)
{
    QImage cropped = cropForZoom(frame, zoomFactor);
    // `transforms` is true only when `transformInto` would change the image.
    const bool transforms =
        horizontalMirror || (rotationDegrees != 0 && isSupportedRotation(rotationDegrees));
    // Uses the default 960×540 cap.
    const QSize capped = previewCapSize(cropped.size());
    QImage shown = cropped;
    if (capped != cropped.size()) {
        QImage scaled;
        if (transforms) {
            // The scaled image lives only until the transform; keep its buffer for the next frame.
            const QImage source = asArgb(cropped);
            // `scratch_` is reused only while no returned image still shares it. If the transform
            // below fails, the scaled image itself is shown, and the next frame then allocates a
            // fresh buffer instead of overwriting what is on screen.
            scratch_ = imageOfSize(std::move(scratch_), capped, source.format());
            // Scaled directly into `scratch_` rather than through `scaleImage`, which would
            // allocate a new image each frame.
            if (!scratch_.isNull() &&
                libyuv::ARGBScale(source.constBits(), static_cast<int>(source.bytesPerLine()), source.width(),
                                  source.height(), scratch_.bits(), static_cast<int>(scratch_.bytesPerLine()),
                                  capped.width(), capped.height(), libyuv::kFilterNone) == 0)
                scaled = scratch_;
        } else {
            // No transform follows, so the scaled image is the one shown and gets its own
            // allocation.
            scaled = scaleImage(cropped, capped.width(), capped.height());
        }
        // A failed scale falls back to the uncapped crop.
        if (!scaled.isNull())
            shown = scaled;
    }
    if (transforms) {
        // A fresh output each time, because the returned image may outlive this frame.
        QImage transformed = transformInto(shown, horizontalMirror, rotationDegrees, QImage());
        // A failed transform shows the untransformed image.
        if (!transformed.isNull())
            shown = transformed;
    }
    return shown;
}

} // namespace tarnel
