/*
 * Does the preview's pixel work on 32-bit images. It makes a zoom crop that shares the frame's
 * pixels, caps the size by libyuv scaling, and applies mirror and rotation through libyuv or Qt.
 * process chains these steps for one frame, and transformInto does the mirror and rotation for
 * both process and applyViewTransform. scratch_ keeps the capped image's buffer between frames
 * when a transform follows.
 */
#include "app/window/view/view_transform.h"

#include "app/camera/libyuv_rotation.h"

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

bool isFourByteFormat(QImage::Format format)
{
    // The formats whose pixels are stored as one 32-bit value each, which libyuv's ARGB routines
    // read directly.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Four bytes per pixel in libyuv's ARGB order; converts only the unusual inputs.
QImage asArgb(const QImage &image)
{
    if (image.isNull() || isFourByteFormat(image.format()))
        return image;
    // Any other format is converted, which makes a new image.
    return image.convertToFormat(QImage::Format_RGB32);
}

// An image of the requested size, reusing `candidate` when it already has it and nobody else
// holds its pixels.
QImage imageOfSize(QImage candidate, QSize size, QImage::Format format)
{
    // isDetached is false while another QImage shares the buffer, such as the picture last put on
    // screen; writing into it would change that picture too.
    if (candidate.size() == size && candidate.format() == format && candidate.isDetached())
        return candidate;
    return QImage(size, format);
}

} // namespace

QRect zoomCropQRect(QSize imageSize, double zoomFactor)
{
    const PixelRect crop = zoomCropRect(imageSize.width(), imageSize.height(), zoomFactor);
    return QRect(crop.x, crop.y, crop.width, crop.height);
}

QSize previewCapQSize(QSize imageSize)
{
    const PixelSize capped = previewCapSize(imageSize.width(), imageSize.height());
    return QSize(capped.width, capped.height);
}

QImage PreviewImagePipeline::cropForZoom(const QImage &image, double zoomFactor) const
{
    const QRect crop = zoomCropQRect(image.size(), zoomFactor);
    // The byte offset below assumes 4 bytes per pixel, so images of other depths come back
    // uncropped.
    if (crop.size() == image.size() || image.depth() != 32)
        return image;
    // A view into the frame's pixels; the copy of `image` handed to the clean-up keeps them alive.
    auto *owner = new QImage(image);
    // Example: a crop at (480,270) of a 1920-wide RGB32 frame with 7680-byte rows starts 270×7680
    // + 480×4 bytes in, and its rows keep the frame's stride.
    const uchar *first = owner->constBits() + crop.top() * owner->bytesPerLine() + crop.left() * 4;
    return QImage(
        first, crop.width(), crop.height(), owner->bytesPerLine(), owner->format(),
        [](void *info) { delete static_cast<QImage *>(info); }, owner);
}

QImage PreviewImagePipeline::scaleImage(const QImage &image, int width, int height, bool smooth) const
{
    if (width <= 0 || height <= 0)
        return {};
    const QImage source = asArgb(image);
    if (source.isNull())
        return {};
    QImage output(width, height, source.format());
    if (output.isNull())
        return {};
    const int result =
        libyuv::ARGBScale(source.constBits(), static_cast<int>(source.bytesPerLine()), source.width(),
                          source.height(), output.bits(), static_cast<int>(output.bytesPerLine()), width,
                          height, smooth ? libyuv::kFilterBox : libyuv::kFilterNone);
    // libyuv returns 0 on success; any other result gives a null image.
    return result == 0 ? output : QImage();
}

QImage PreviewImagePipeline::applyViewTransform(const QImage &image, bool horizontalMirror,
                                                int rotationDegrees) const
{
    // Nothing to do, so the input is returned, sharing its pixels.
    if (!horizontalMirror && (rotationDegrees == 0 || !isSupportedRotation(rotationDegrees)))
        return image;
    return transformInto(image, horizontalMirror, rotationDegrees, QImage());
}

QImage PreviewImagePipeline::transformInto(const QImage &image, bool horizontalMirror, int rotationDegrees,
                                           QImage output) const
{
    const QImage source = asArgb(image);
    if (source.isNull())
        return {};
    // Unsupported angles such as 45 count as 0. In the Qt path below, Qt's y axis points down, so
    // rotating by a negative angle turns counter-clockwise as seen on screen.
    const int degrees = isSupportedRotation(rotationDegrees) ? rotationDegrees : 0;
    // A plain quarter turn is faster through Qt's tiled rotation than through libyuv's.
    if (!horizontalMirror && isQuarterTurn(degrees))
        return source.transformed(QTransform().rotate(-degrees), Qt::FastTransformation);
    const int w = source.width();
    const int h = source.height();
    const PixelSize outSize = rotatedSize(w, h, degrees);
    // An empty output passed in fails the size check, so a fresh image is allocated.
    output = imageOfSize(std::move(output), QSize(outSize.width, outSize.height), source.format());
    if (output.isNull())
        return {};

    const uint8_t *src = source.constBits();
    const int srcStride = static_cast<int>(source.bytesPerLine());
    uint8_t *dst = output.bits();
    const int dstStride = static_cast<int>(output.bytesPerLine());
    const ViewTurn turn = viewTurnFor(horizontalMirror, degrees);
    int result = -1;
    if (turn.readBottomUp && turn.clockwiseDegrees == 180) // a plain mirror: one pass, no turn
        result = libyuv::ARGBMirror(src, srcStride, dst, dstStride, w, h);
    else if (turn.clockwiseDegrees == 0)
        result = libyuv::ARGBCopy(src, srcStride, dst, dstStride, w, turn.readBottomUp ? -h : h);
    else
        result = libyuv::ARGBRotate(src, srcStride, dst, dstStride, w, turn.readBottomUp ? -h : h,
                                    libyuvRotation(turn));
    return result == 0 ? output : QImage();
}

QImage PreviewImagePipeline::process(const QImage &frame, double zoomFactor, bool horizontalMirror,
                                     int rotationDegrees)
{
    // Shares the frame's pixels; nothing is allocated.
    QImage cropped = cropForZoom(frame, zoomFactor);
    const bool transforms =
        horizontalMirror || (rotationDegrees != 0 && isSupportedRotation(rotationDegrees));
    const QSize capped = previewCapQSize(cropped.size());
    QImage shown = cropped;
    // Only images larger than the cap are scaled.
    if (capped != cropped.size()) {
        QImage scaled;
        if (transforms) {
            // The scaled image lives only until the transform; keep its buffer for the next frame.
            const QImage source = asArgb(cropped);
            // With the same size and format and no other holder, last frame's buffer is reused.
            scratch_ = imageOfSize(std::move(scratch_), capped, source.format());
            if (!scratch_.isNull() &&
                libyuv::ARGBScale(source.constBits(), static_cast<int>(source.bytesPerLine()), source.width(),
                                  source.height(), scratch_.bits(), static_cast<int>(scratch_.bytesPerLine()),
                                  capped.width(), capped.height(), libyuv::kFilterNone) == 0)
                scaled = scratch_;
        } else {
            // No transform follows, so this scaled image is the one shown and gets its own buffer.
            scaled = scaleImage(cropped, capped.width(), capped.height());
        }
        // If the scale fails, the crop is shown at full size.
        if (!scaled.isNull())
            shown = scaled;
    }
    if (transforms) {
        // The transform always writes a fresh output, so scratch_ is free again once scaled and
        // shown release it.
        QImage transformed = transformInto(shown, horizontalMirror, rotationDegrees, QImage());
        // If the transform fails, the image is shown without the mirror or rotation.
        if (!transformed.isNull())
            shown = transformed;
    }
    return shown;
}

} // namespace tarnel
