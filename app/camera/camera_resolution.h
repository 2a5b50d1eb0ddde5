#pragma once
// A capture resolution (pixel size and frame rate), its menu title and stored form, and the
// rules that turn a camera's format list into the short list the window offers. Pure
// functions of their arguments and the stored setting: safe on any thread.

#include "app/camera/camera_device.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnel
{

struct CameraResolution {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 0;
    bool operator==(const CameraResolution &) const = default;

    // "1920 × 1080 @ 30fps"; 3840 × 2160 gets " 4K" appended.
    QString title() const;
};

// Tried on every camera, largest first.
inline constexpr std::array<CameraResolution, 5> commonResolutions{{
    {3840, 2160, 30},
    {2560, 1440, 30},
    {1920, 1080, 30},
    {1280, 720, 30},
    {640, 480, 30},
}};

// Offered when a camera reports nothing usable.
inline constexpr CameraResolution fallbackCameraResolution{1280, 720, 30};

// The stored form, "1920x1080@30".
QString resolutionDefaultsValue(const CameraResolution &resolution);

// Reads a stored form back; none for anything but "<int>x<int>@<int>" (empty pieces between
// doubled separators are ignored). No range check: zero and negative values come back as stored.
std::optional<CameraResolution> parseResolutionDefaultsValue(const QString &text);

// The resolution stored under resolutionDefaultsKey, parsed as above.
std::optional<CameraResolution> savedResolution();

// True when a format of exactly this size has a frame-rate range containing the rate.
bool deviceSupportsResolution(const CameraResolution &resolution, const CameraDevice &device);

// The common resolutions the device supports; when there are none, up to ten of the device's
// own sizes, largest area first, each at 30 fps when it can, else its best rate within 1..60.
std::vector<CameraResolution> supportedResolutions(const CameraDevice &device);

// The first supported resolution, or 1280 × 720 @ 30 when there is none.
CameraResolution bestResolution(const CameraDevice &device);

} // namespace tarnel
