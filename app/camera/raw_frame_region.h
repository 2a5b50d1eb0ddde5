#pragma once
// Raw camera frames (YUYV, NV12, I420) to 32-bit pixels (B, G, R, X), a rectangle at a time:
// the planes are entered at offset pointers, so only the rectangle's pixels are converted.
// Chroma is shared by pixel pairs (and, for the 4:2:0 formats, row pairs), so the converted
// rectangle starts on an even column (and row) at or before the one asked for. Any thread.

#include "app/camera/camera_frame.h"
#include "app/camera/view_geometry.h"

#include <cstddef>
#include <cstdint>

namespace tarnel
{

// Bytes a raw frame must hold for its size and first-plane stride; 0 for MJPEG.
std::size_t rawFrameBytes(const CameraFrame &frame, int stride);

// The first-plane stride of a raw frame: its own, or the packed one when it gives none.
int rawFrameStride(const CameraFrame &frame);

// `region` widened to the frame's chroma grid: origin moved back to an even column (YUYV,
// NV12, I420) and an even row (NV12, I420); the far edges stay.
PixelRect chromaAlignedRect(PixelFormat format, const PixelRect &region);

// Converts `region` (already chroma-aligned, inside the frame) to `argb`. False for a frame
// shorter than its size needs, a stride below its width, or a region outside the frame.
bool convertRawRegion(const CameraFrame &frame, const PixelRect &region, std::uint8_t *argb, int argbStride);

} // namespace tarnel
