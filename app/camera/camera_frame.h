#pragma once
// One camera frame, immutable once made and shared by reference between the newest-frame slot,
// the preview path and the recorder. MJPEG stays compressed until an image is needed; raw
// formats keep the driver's layout. The only pixel copy is the one out of the driver buffer.

#include "app/camera/camera_device.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnel
{

struct CameraFrame {
    PixelFormat pixelFormat = PixelFormat::MJPEG;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerLine = 0;  // raw formats: stride of the first plane; 0 for MJPEG
    std::int64_t timestampNs = 0;   // CLOCK_MONOTONIC
    std::uint64_t sequence = 0;     // counts frames since the stream started
    std::vector<std::uint8_t> data; // compressed JPEG, or the raw planes back to back
};

using CameraFramePtr = std::shared_ptr<const CameraFrame>;

} // namespace tarnel
