#pragma once
// Raw camera frames (YUYV, NV12, I420) converted with libyuv, at their own size. Each
// conversion takes the layout the geometry check made (frame_geometry.h) and the frame's data,
// which holds at least layout.requiredBytes: no conversion is reached without that check.
//
// Threads: pure functions, any thread.

#include "app/camera/frame_geometry.h"
#include "app/camera/recording/i420_image.h"

#include <cstdint>

namespace tarnel
{

// To 32-bit pixels (Format_RGB32 byte order) into argb, layout.width × layout.height.
bool convertRawToArgb(const RawFrameLayout &layout, const std::uint8_t *data, std::uint8_t *argb,
                      int argbStride);

// To planar 4:2:0 into out, which is layout.width × layout.height.
bool convertRawToI420(const RawFrameLayout &layout, const std::uint8_t *data, I420Image &out);

} // namespace tarnel
