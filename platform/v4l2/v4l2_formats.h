#pragma once
// Translation between V4L2's format enumeration and the camera description: pixel formats
// the pipeline decodes, sizes, and frame intervals turned into frame-rate ranges. Safe on
// any thread (it only talks to the fd it is given).

#include "app/camera/camera_device.h"
#include "platform/v4l2/v4l2_device_io.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnel
{

// The V4L2 FourCC of a pixel format, and back; none for formats the pipeline does not decode.
std::uint32_t v4l2FourCC(PixelFormat format);
std::optional<PixelFormat> pixelFormatFromFourCC(std::uint32_t fourcc);

// Frames per second for an interval of numerator/denominator seconds; none for a zero or
// otherwise meaningless interval (cheap cameras report 0/0).
std::optional<double> framesPerSecond(std::uint32_t numerator, std::uint32_t denominator);

// Every decodable format × size of the open capture device in the device's order, each with
// its frame-rate ranges: a discrete interval gives [f, f], stepwise and continuous intervals
// give [slowest, fastest]. Stepwise sizes offer their largest size, their smallest, and the
// common sizes in between that the steps reach.
std::vector<CameraFormat> enumerateFormats(V4l2DeviceIo &io, int fd);

} // namespace tarnel
