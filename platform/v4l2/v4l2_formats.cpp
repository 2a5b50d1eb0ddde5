/*
 * Turns V4L2's enumeration ioctls into camera formats. enumerateFormats walks VIDIOC_ENUM_FMT and
 * keeps the pixel formats pixelFormatFromFourCC knows. It asks frameSizes for each format's sizes
 * and frameRateRanges for each size's intervals, then drops repeated format and size pairs. Each
 * walk counts its index up from 0 until the driver refuses an index or maxEnumerationIndex is
 * reached, and framesPerSecond turns every interval into a rate and filters out impossible ones.
 */
#include "platform/v4l2/v4l2_formats.h"

#include "app/camera/camera_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <linux/videodev2.h>

namespace tarnel
{

namespace
{

// A camera never enumerates more; the bounds keep a misbehaving driver from looping forever.
constexpr std::uint32_t maxEnumerationIndex = 256;

std::vector<FrameRateRange> frameRateRanges(V4l2DeviceIo &io, int fd, std::uint32_t fourcc,
                                            std::uint32_t width, std::uint32_t height)
{
    std::vector<FrameRateRange> ranges;
    for (std::uint32_t index = 0; index < maxEnumerationIndex; ++index) {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = fourcc;
        interval.width = width;
        interval.height = height;
        if (io.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0)
            break;
        // A discrete interval can be followed by more at the next index, so the walk goes on; an
        // interval framesPerSecond rejects is skipped without ending it.
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (auto fps = framesPerSecond(interval.discrete.numerator, interval.discrete.denominator))
                ranges.push_back({*fps, *fps});
            continue;
        }
        // Stepwise or continuous: one range; the shortest interval is the fastest rate.
        const auto fastest =
            framesPerSecond(interval.stepwise.min.numerator, interval.stepwise.min.denominator);
        const auto slowest =
            framesPerSecond(interval.stepwise.max.numerator, interval.stepwise.max.denominator);
        // Example: intervals from 1/30 s to 1/5 s give 30 and 5 fps, so the range is {5, 30}. min
        // and max keep the order right even if a driver swaps the bounds, and when only one bound
        // is usable it becomes a single-rate range.
        if (fastest && slowest)
            ranges.push_back({std::min(*slowest, *fastest), std::max(*slowest, *fastest)});
        else if (fastest || slowest)
            ranges.push_back({fastest ? *fastest : *slowest, fastest ? *fastest : *slowest});
        // A stepwise or continuous answer describes the whole set at index 0, so the walk stops
        // after it.
        break;
    }
    return ranges;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> frameSizes(V4l2DeviceIo &io, int fd,
                                                                std::uint32_t fourcc)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (std::uint32_t index = 0; index < maxEnumerationIndex; ++index) {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = fourcc;
        if (io.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0)
            break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.emplace_back(size.discrete.width, size.discrete.height);
            continue;
        }
        const auto &s = size.stepwise;
        // A zero maximum gives no usable size, so nothing of this stepwise range is listed.
        if (s.max_width == 0 || s.max_height == 0)
            break;
        sizes.emplace_back(s.max_width, s.max_height);
        // A zero step would make the modulo below divide by zero, so it is treated as 1.
        const std::uint32_t stepW = std::max<std::uint32_t>(1, s.step_width);
        const std::uint32_t stepH = std::max<std::uint32_t>(1, s.step_height);
        for (const CameraResolution &common : commonResolutions) {
            const auto w = std::uint32_t(common.width), h = std::uint32_t(common.height);
            // The width must stay strictly below the maximum, so no common size as wide as the
            // largest is added; the height may reach its maximum.
            const bool inside = w >= s.min_width && w < s.max_width && h >= s.min_height && h <= s.max_height;
            if (inside && (w - s.min_width) % stepW == 0 && (h - s.min_height) % stepH == 0)
                sizes.emplace_back(w, h);
        }
        // The smallest size is added only when it differs from the largest. A common size equal to
        // it can already be in the list, and enumerateFormats' duplicate check removes the second
        // entry.
        if (s.min_width > 0 && s.min_height > 0 &&
            (s.min_width != s.max_width || s.min_height != s.max_height))
            sizes.emplace_back(s.min_width, s.min_height);
        break;
    }
    return sizes;
}

} // namespace

std::uint32_t v4l2FourCC(PixelFormat format)
{
    switch (format) {
    case PixelFormat::MJPEG:
        return V4L2_PIX_FMT_MJPEG;
    case PixelFormat::YUYV:
        return V4L2_PIX_FMT_YUYV;
    case PixelFormat::NV12:
        return V4L2_PIX_FMT_NV12;
    case PixelFormat::I420:
        return V4L2_PIX_FMT_YUV420;
    }
    // Reached only for a value outside the enumerators; 0 is the answer for none.
    return 0;
}

std::optional<PixelFormat> pixelFormatFromFourCC(std::uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return PixelFormat::MJPEG;
    case V4L2_PIX_FMT_YUYV:
        return PixelFormat::YUYV;
    case V4L2_PIX_FMT_NV12:
        return PixelFormat::NV12;
    case V4L2_PIX_FMT_YUV420:
        return PixelFormat::I420;
    default:
        return std::nullopt;
    }
}

std::optional<double> framesPerSecond(std::uint32_t numerator, std::uint32_t denominator)
{
    if (numerator == 0 || denominator == 0)
        return std::nullopt;
    // The interval is numerator/denominator seconds, so 1/30 gives 30 fps and 1001/30000 gives
    // about 29.97.
    const double fps = double(denominator) / double(numerator);
    // Anything outside 1/1000 .. 1000 fps is a driver's nonsense, not a frame rate.
    if (!std::isfinite(fps) || fps < 0.001 || fps > 1000)
        return std::nullopt;
    return fps;
}

std::vector<CameraFormat> enumerateFormats(V4l2DeviceIo &io, int fd)
{
    std::vector<CameraFormat> formats;
    for (std::uint32_t index = 0; index < maxEnumerationIndex; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io.ioctl(fd, VIDIOC_ENUM_FMT, &description) < 0)
            break;
        const std::optional<PixelFormat> pixelFormat = pixelFormatFromFourCC(description.pixelformat);
        // An undecodable format is skipped rather than ending the walk, so later indices are still
        // asked.
        if (!pixelFormat)
            continue;
        for (auto [width, height] : frameSizes(io, fd, description.pixelformat)) {
            // Sizes of zero or over 16384 on a side are dropped before any interval query is made
            // for them.
            if (width == 0 || height == 0 || width > 16384 || height > 16384)
                continue;
            CameraFormat format;
            format.pixelFormat = *pixelFormat;
            format.width = std::int32_t(width);
            format.height = std::int32_t(height);
            format.frameRateRanges = frameRateRanges(io, fd, description.pixelformat, width, height);
            // The first entry with a given pixel format and size wins, along with its frame-rate
            // ranges; a later FourCC that maps to the same pixel format adds nothing.
            const bool duplicate = std::any_of(formats.begin(), formats.end(), [&](const CameraFormat &f) {
                return f.pixelFormat == format.pixelFormat && f.width == format.width &&
                       f.height == format.height;
            });
            if (!duplicate) // V4L2_PIX_FMT_JPEG beside MJPEG lists the same sizes twice
                formats.push_back(std::move(format));
        }
    }
    return formats;
}

} // namespace tarnel
