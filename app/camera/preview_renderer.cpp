/*
 * Renders camera frames to 32-bit images at an asked or their own size: MJPEG through the JPEG
 * decoder after a header size check, raw formats through the layout check, a libyuv conversion
 * and, when the size differs, a bilinear scale from a scratch buffer. takeImage hands back the
 * previous image's pixels when the receiver has let go of them; a failed render leaves no image to
 * reuse.
 */
#include "app/camera/preview_renderer.h"

#include "app/camera/frame_geometry.h"
#include "app/camera/raw_frame_conversion.h"

#include <atomic>
#include <libyuv/scale_argb.h>
#include <utility>

namespace tarnel
{

bool PreviewRenderer::hasStreamSize(const CameraFrame &frame)
{
    if (frame.pixelFormat != PixelFormat::MJPEG)
        return rawFrameLayout(frame).has_value();
    return jpeg_.hasSize(frame.data.data(), frame.data.size(), frame.width, frame.height);
}

QImage PreviewRenderer::render(const CameraFrame &frame, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    if (frame.pixelFormat == PixelFormat::MJPEG) {
        // Checked before takeImage, so a frame of another size allocates and decodes nothing.
        if (!hasStreamSize(frame))
            return {};
        QImage image = takeImage(width, height);
        if (image.isNull() || !jpeg_.decodeScaledInto(frame.data.data(), frame.data.size(), image))
            return {};
        // This handle shares the pixels with the caller; once the caller drops its copy, the next
        // same-size render reuses them.
        lastImage_ = image;
        return image;
    }
    QImage image = renderRaw(frame, width, height);
    if (!image.isNull())
        lastImage_ = image;
    return image;
}

QImage PreviewRenderer::takeImage(int width, int height)
{
    // Detached means the receiver dropped its copy: the pixels are ours alone again.
    if (lastImage_.isDetached() && lastImage_.width() == width && lastImage_.height() == height) {
        // Qt reads the count relaxed; the receiver's last use of the pixels must come first.
        std::atomic_thread_fence(std::memory_order_acquire);
        // The handle is emptied so the returned image is the pixels' only owner.
        return std::exchange(lastImage_, QImage());
    }
    // Dropped when the size differs or the receiver still holds it, so it no longer pins those
    // pixels.
    lastImage_ = QImage();
    return QImage(width, height, QImage::Format_RGB32);
}

QImage PreviewRenderer::renderFullSize(const CameraFrame &frame)
{
    if (frame.pixelFormat == PixelFormat::MJPEG)
        return hasStreamSize(frame) ? jpeg_.decode(frame.data.data(), frame.data.size()) : QImage();
    return renderRaw(frame, frame.width, frame.height);
}

QImage PreviewRenderer::renderRaw(const CameraFrame &frame, int width, int height)
{
    // Checked before the image and the scratch buffer are allocated for the frame's size.
    const std::optional<RawFrameLayout> layout = rawFrameLayout(frame);
    if (!layout)
        return {};
    QImage image = takeImage(width, height);
    if (image.isNull())
        return {};
    // At the frame's own size the conversion writes straight into the image, with no scratch pass.
    if (width == frame.width && height == frame.height)
        return convertRawToArgb(*layout, frame.data.data(), image.bits(), int(image.bytesPerLine()))
                   ? image
                   : QImage();

    // Four bytes per pixel at the frame's size; the buffer keeps its capacity between frames.
    const int scratchStride = frame.width * 4;
    scratch_.resize(std::size_t(scratchStride) * frame.height);
    if (!convertRawToArgb(*layout, frame.data.data(), scratch_.data(), scratchStride))
        return {};
    // libyuv reports success as 0; any other result gives no image.
    if (libyuv::ARGBScale(scratch_.data(), scratchStride, frame.width, frame.height, image.bits(),
                          int(image.bytesPerLine()), width, height, libyuv::kFilterBilinear) != 0)
        return {};
    return image;
}

} // namespace tarnel
