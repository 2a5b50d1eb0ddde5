#pragma once
// A camera as the capture platform describes it. The V4L2 backend fills it from sysfs and
// VIDIOC_ENUM_*; the simulated backend and tests build it by hand. Plain values, safe to copy
// to any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnel
{

// A frame-rate range as the device reports it; a discrete interval gives [f, f].
struct FrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    bool operator==(const FrameRateRange &) const = default;
};

// Pixel encodings the frame pipeline can decode.
enum class PixelFormat : std::uint8_t { MJPEG, YUYV, NV12, I420 };

// One capture format: a pixel encoding at one size, with its frame-rate ranges.
struct CameraFormat {
    PixelFormat pixelFormat = PixelFormat::MJPEG;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<FrameRateRange> frameRateRanges;
    bool operator==(const CameraFormat &) const = default;
};

enum class CameraDeviceType : std::uint8_t { External, BuiltIn };

struct CameraDevice {
    // USB cameras: "0x" + 8 hex digits of the location id + 4 of the vendor id + 4 of the
    // product id, lower case; a second capture node of the same device gets a suffix.
    std::string uniqueID;
    std::string localizedName; // V4L2 card name
    std::string modelID;       // "UVC Camera VendorID_<decimal> ProductID_<decimal>"
    CameraDeviceType deviceType = CameraDeviceType::External;
    std::vector<CameraFormat> formats; // in the device's own order
    std::string devicePath;            // e.g. /dev/video0; empty for simulated cameras
    bool operator==(const CameraDevice &) const = default;
};

} // namespace tarnel
