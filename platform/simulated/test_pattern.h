#pragma once
// The simulated microscope's picture: a round field of view over a pale stage with a scale
// grid, a few cells drifting across it, and the frame counter in large seven-segment digits
// in the corner, so a still or a repeated frame is obvious at a glance. Deterministic: the
// same arguments always give the same pixels. Safe on any thread.

#include "app/camera/camera_frame.h"
#include "platform/simulated/simulated_camera_controls.h"

#include <cstdint>
#include <vector>

namespace tarnel
{

// What a simulated camera shows: the microscope picture, or a black and white checkerboard of
// one-pixel squares (the finest detail a sensor has, which any resampling turns grey; for
// checking that the preview keeps the camera's own pixels).
enum class TestPicture { Microscope, PixelCheckerboard };

// 32-bit pixels (B, G, R, X in memory), width × 4 bytes per row.
std::vector<std::uint8_t> drawTestPattern(int width, int height, std::uint64_t index, int noise,
                                          TestPicture picture = TestPicture::Microscope);

// The pattern as a camera would send it: JPEG (4:2:2, as UVC cameras send) or YUYV.
// The image controls' adjustment, when given, is applied to the pixels before encoding.
// Null when the size is not positive or encoding fails.
CameraFramePtr encodeTestPattern(PixelFormat format, int width, int height, std::uint64_t index, int noise,
                                 TestPicture picture = TestPicture::Microscope,
                                 const SimulatedImageAdjustment &adjustment = {});

} // namespace tarnel
