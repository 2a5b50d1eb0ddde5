#include "app/camera/preview_renderer.h"

#include <atomic>
#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>
#include <utility>

namespace tarnel
{

namespace
{

// Bytes a raw frame must hold for its size; shorter frames are dropped, never read past.
std::size_t requiredBytes(const CameraFrame &frame, int stride)
{
    const std::size_t rows = std::size_t(frame.height);
    switch (frame.pixelFormat) {
    case PixelFormat::YUYV:
        return std::size_t(stride) * rows;
    case PixelFormat::NV12: {
        // The last interleaved chroma row reads whole U/V pairs, one byte past an odd width.
        const std::size_t chromaRowBytes = (std::size_t(frame.width) + 1) / 2 * 2;
        return std::size_t(stride) * rows + std::size_t(stride) * ((rows + 1) / 2 - 1) + chromaRowBytes;
    }
    case PixelFormat::I420: {
        const std::size_t chromaStride = (std::size_t(stride) + 1) / 2;
        return std::size_t(stride) * rows + 2 * chromaStride * ((rows + 1) / 2);
    }
    case PixelFormat::MJPEG:
        return 0;
    }
    return 0;
}

int defaultStride(const CameraFrame &frame)
{
    return frame.pixelFormat == PixelFormat::YUYV ? (frame.width + 1) / 2 * 4 : frame.width;
}

// One raw frame converted to 32-bit pixels at its own size.
bool convertRaw(const CameraFrame &frame, std::uint8_t *argb, int argbStride)
{
    const int stride = frame.bytesPerLine > 0 ? frame.bytesPerLine : defaultStride(frame);
    if (stride < defaultStride(frame) || frame.data.size() < requiredBytes(frame, stride))
        return false;
    const std::uint8_t *y = frame.data.data();
    switch (frame.pixelFormat) {
    case PixelFormat::YUYV:
        return libyuv::YUY2ToARGB(y, stride, argb, argbStride, frame.width, frame.height) == 0;
    case PixelFormat::NV12:
        return libyuv::NV12ToARGB(y, stride, y + std::size_t(stride) * frame.height, stride, argb, argbStride,
                                  frame.width, frame.height) == 0;
    case PixelFormat::I420: {
        const int chromaStride = (stride + 1) / 2;
        const std::uint8_t *u = y + std::size_t(stride) * frame.height;
        const std::uint8_t *v = u + std::size_t(chromaStride) * ((frame.height + 1) / 2);
        return libyuv::I420ToARGB(y, stride, u, chromaStride, v, chromaStride, argb, argbStride, frame.width,
                                  frame.height) == 0;
    }
    case PixelFormat::MJPEG:
        return false;
    }
    return false;
}

} // namespace

bool PreviewRenderer::hasStreamSize(const CameraFrame &frame)
{
    return frame.pixelFormat != PixelFormat::MJPEG ||
           jpeg_.hasSize(frame.data.data(), frame.data.size(), frame.width, frame.height);
}

QImage PreviewRenderer::render(const CameraFrame &frame, int width, int height)
{
    if (width <= 0 || height <= 0 || frame.width <= 0 || frame.height <= 0 || !hasStreamSize(frame))
        return {};
    if (frame.pixelFormat == PixelFormat::MJPEG) {
        QImage image = takeImage(width, height);
        if (image.isNull() || !jpeg_.decodeScaledInto(frame.data.data(), frame.data.size(), image))
            return {};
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
        return std::exchange(lastImage_, QImage());
    }
    lastImage_ = QImage();
    return QImage(width, height, QImage::Format_RGB32);
}

QImage PreviewRenderer::renderFullSize(const CameraFrame &frame)
{
    if (!hasStreamSize(frame))
        return {};
    if (frame.pixelFormat == PixelFormat::MJPEG)
        return jpeg_.decode(frame.data.data(), frame.data.size());
    return renderRaw(frame, frame.width, frame.height);
}

QImage PreviewRenderer::renderRaw(const CameraFrame &frame, int width, int height)
{
    if (frame.width <= 0 || frame.height <= 0)
        return {};
    QImage image = takeImage(width, height);
    if (image.isNull())
        return {};
    if (width == frame.width && height == frame.height)
        return convertRaw(frame, image.bits(), int(image.bytesPerLine())) ? image : QImage();

    const int scratchStride = frame.width * 4;
    scratch_.resize(std::size_t(scratchStride) * frame.height);
    if (!convertRaw(frame, scratch_.data(), scratchStride))
        return {};
    if (libyuv::ARGBScale(scratch_.data(), scratchStride, frame.width, frame.height, image.bits(),
                          int(image.bytesPerLine()), width, height, libyuv::kFilterBilinear) != 0)
        return {};
    return image;
}

} // namespace tarnel
