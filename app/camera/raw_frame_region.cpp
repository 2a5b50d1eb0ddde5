/*
 * Converts a rectangle of a raw frame to 32-bit pixels, reading its planes directly with its own
 * size checks: the stride comes from bytesPerLine or the packed width, the data must hold the size
 * its format needs, and the region must lie inside the frame and start on a chroma-aligned column
 * and, for 4:2:0, row. Each plane pointer is moved to the region, so only its pixels are
 * converted.
 */
#include "app/camera/raw_frame_region.h"

#include <libyuv/convert_argb.h>

namespace tarnel
{

namespace
{

int packedStride(const CameraFrame &frame)
{
    // Example: YUYV 641 wide packs 321 pairs of 4 bytes, 1284; NV12 and I420 luma rows are one
    // byte per pixel.
    return frame.pixelFormat == PixelFormat::YUYV ? (frame.width + 1) / 2 * 4 : frame.width;
}

bool insideFrame(const CameraFrame &frame, const PixelRect &region)
{
    return region.x >= 0 && region.y >= 0 && region.width > 0 && region.height > 0 &&
           std::int64_t(region.x) + region.width <= frame.width &&
           std::int64_t(region.y) + region.height <= frame.height;
}

} // namespace

std::size_t rawFrameBytes(const CameraFrame &frame, int stride)
{
    const std::size_t rows = std::size_t(frame.height);
    switch (frame.pixelFormat) {
    case PixelFormat::YUYV:
        return std::size_t(stride) * rows;
    case PixelFormat::NV12: {
        // The last interleaved chroma row reads whole U/V pairs, one byte past an odd width.
        const std::size_t chromaRowBytes = (std::size_t(frame.width) + 1) / 2 * 2;
        // Luma rows plus ceil(h / 2) chroma rows, the last only as long as it is read. Example:
        // 1920 × 1080 at stride 1920 needs 1920 × (1080 + 539) + 1920 bytes.
        return std::size_t(stride) * rows + std::size_t(stride) * ((rows + 1) / 2 - 1) + chromaRowBytes;
    }
    case PixelFormat::I420: {
        // U and V each take half the stride, rounded up, for ceil(h / 2) rows, V right after U.
        const std::size_t chromaStride = (std::size_t(stride) + 1) / 2;
        return std::size_t(stride) * rows + 2 * chromaStride * ((rows + 1) / 2);
    }
    case PixelFormat::MJPEG:
        return 0;
    }
    return 0;
}

int rawFrameStride(const CameraFrame &frame)
{
    // A bytesPerLine of zero or less means tightly packed rows.
    return frame.bytesPerLine > 0 ? frame.bytesPerLine : packedStride(frame);
}

PixelRect chromaAlignedRect(PixelFormat format, const PixelRect &region)
{
    const bool evenRow = format == PixelFormat::NV12 || format == PixelFormat::I420;
    // YUYV pairs and 4:2:0 chroma span two columns, and 4:2:0 chroma also spans two rows; the
    // sides grow by what the start moved, so the right and bottom edges stay. Example: NV12 {3, 5,
    // 10, 10} becomes {2, 4, 11, 11}.
    const int x = region.x & ~1;
    const int y = evenRow ? region.y & ~1 : region.y;
    return PixelRect{x, y, region.width + (region.x - x), region.height + (region.y - y)};
}

bool convertRawRegion(const CameraFrame &frame, const PixelRect &region, std::uint8_t *argb, int argbStride)
{
    const int stride = rawFrameStride(frame);
    if (frame.width <= 0 || frame.height <= 0 || stride < packedStride(frame) ||
        frame.data.size() < rawFrameBytes(frame, stride) || !insideFrame(frame, region) ||
        chromaAlignedRect(frame.pixelFormat, region) != region)
        return false;
    const std::uint8_t *y = frame.data.data();
    const std::size_t row = std::size_t(region.y), column = std::size_t(region.x);
    switch (frame.pixelFormat) {
    case PixelFormat::YUYV:
        // Two bytes per YUYV pixel.
        return libyuv::YUY2ToARGB(y + row * stride + column * 2, stride, argb, argbStride, region.width,
                                  region.height) == 0;
    case PixelFormat::NV12: {
        const std::uint8_t *uv = y + std::size_t(stride) * frame.height;
        // The UV row is half the luma row; the even column is also the byte offset of its U/V
        // pair.
        return libyuv::NV12ToARGB(y + row * stride + column, stride, uv + row / 2 * stride + column, stride,
                                  argb, argbStride, region.width, region.height) == 0;
    }
    case PixelFormat::I420: {
        const int chromaStride = (stride + 1) / 2;
        const std::uint8_t *u = y + std::size_t(stride) * frame.height;
        const std::uint8_t *v = u + std::size_t(chromaStride) * ((frame.height + 1) / 2);
        // Both chroma planes share this offset: half the row and half the column.
        const std::size_t chromaOffset = row / 2 * chromaStride + column / 2;
        return libyuv::I420ToARGB(y + row * stride + column, stride, u + chromaOffset, chromaStride,
                                  v + chromaOffset, chromaStride, argb, argbStride, region.width,
                                  region.height) == 0;
    }
    case PixelFormat::MJPEG:
        return false;
    }
    return false;
}

} // namespace tarnel
