/*
 * Checks a raw camera frame's size, stride and data length, and works out where its chroma planes
 * start and how many bytes a conversion reads. rawFrameLayout refuses MJPEG, bad sides, short
 * strides and short data. The CameraFrame overload passes on the frame's own fields.
 */
#include "app/camera/frame_geometry.h"

#include <cstdint>

namespace tarnel
{

bool isCameraFrameSize(int width, int height)
{
    return width > 0 && height > 0 && width <= maxCameraFrameSide && height <= maxCameraFrameSide;
}

int minimumRawStride(PixelFormat format, int width)
{
    switch (format) {
    case PixelFormat::YUYV:
        // Whole pixel pairs: width 5 gives (5 + 1) / 2 * 4 = 12 bytes.
        return (width + 1) / 2 * 4;
    case PixelFormat::NV12:
    case PixelFormat::I420:
        return width;
    case PixelFormat::MJPEG:
        break;
    }
    return 0;
}

std::optional<RawFrameLayout> rawFrameLayout(PixelFormat format, int width, int height, int bytesPerLine,
                                             std::size_t dataSize)
{
    if (format == PixelFormat::MJPEG || !isCameraFrameSize(width, height) || bytesPerLine < 0)
        return std::nullopt;
    const int minimumStride = minimumRawStride(format, width);
    // Zero from the driver means rows packed at the minimum stride.
    const int stride = bytesPerLine > 0 ? bytesPerLine : minimumStride;
    if (stride < minimumStride)
        return std::nullopt;

    // 64-bit sums: a stride below 2^31 times a side below 2^14 cannot overflow them.
    const std::uint64_t rows = std::uint64_t(height);
    const std::uint64_t chromaRows = (rows + 1) / 2;
    const std::uint64_t lumaBytes = std::uint64_t(stride) * rows;
    RawFrameLayout layout{format, width, height, stride};
    std::uint64_t required = 0;
    switch (format) {
    case PixelFormat::YUYV:
        // The last row's padding need not be present: width 5, stride 16 and height 2 need 16 + 12
        // = 28 bytes.
        required = std::uint64_t(stride) * (rows - 1) + std::uint64_t(minimumStride);
        break;
    case PixelFormat::NV12: {
        // The last chroma row is read as whole U/V pairs: one byte past an odd width.
        const std::uint64_t chromaRowBytes = (std::uint64_t(width) + 1) / 2 * 2;
        layout.chromaStride = stride;
        layout.chromaOffset = lumaBytes;
        required = lumaBytes + std::uint64_t(stride) * (chromaRows - 1) + chromaRowBytes;
        break;
    }
    case PixelFormat::I420: {
        // Half the luma stride, rounded up: a stride of 641 gives U and V strides of 321.
        const std::uint64_t chromaStride = (std::uint64_t(stride) + 1) / 2;
        const std::uint64_t chromaRowBytes = (std::uint64_t(width) + 1) / 2;
        layout.chromaStride = int(chromaStride);
        layout.chromaOffset = lumaBytes;
        // The V plane starts after the U plane's (height + 1) / 2 rows.
        layout.secondChromaOffset = lumaBytes + chromaStride * chromaRows;
        required = layout.secondChromaOffset + chromaStride * (chromaRows - 1) + chromaRowBytes;
        break;
    }
    case PixelFormat::MJPEG:
        return std::nullopt;
    }
    if (required > dataSize)
        return std::nullopt;
    // Fits in size_t because it is no larger than dataSize.
    layout.requiredBytes = std::size_t(required);
    return layout;
}

std::optional<RawFrameLayout> rawFrameLayout(const CameraFrame &frame)
{
    return rawFrameLayout(frame.pixelFormat, frame.width, frame.height, frame.bytesPerLine,
                          frame.data.size());
}

} // namespace tarnel
