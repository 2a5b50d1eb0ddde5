#pragma once
// The one check of a camera frame's geometry, made before any pixel of it is read and before
// anything is allocated for its size. A frame's size, the driver's bytes-per-line and the
// length of its data all come from the camera: a side beyond any camera's, a stride shorter
// than a row (uvcvideo reports one byte per pixel for a YUYV format that declares 8 bits per
// pixel) or a short buffer would make a conversion read past the frame or allocate gigabytes.
// The preview, the recorder and the snapshot read raw frames only through a layout made here.
//
// Threads: pure functions, any thread.

#include "app/camera/camera_frame.h"

#include <cstddef>
#include <optional>

namespace tarnel
{

// No camera streams more than 8K on a side; a larger size is a corrupt format or header, and
// decoding it would only allocate gigabytes. Holds for MJPEG headers and raw formats alike.
constexpr int maxCameraFrameSide = 8192;

// Whether width × height is a size a camera can stream at (each side 1 to maxCameraFrameSide).
bool isCameraFrameSize(int width, int height);

// Where the planes of a raw frame lie in its data. YUYV has one packed plane; NV12 a luma
// plane and an interleaved U/V plane of the same stride; I420 a luma plane and U and V planes
// of half its stride (rounded up). Chroma planes have (height + 1) / 2 rows.
struct RawFrameLayout {
    PixelFormat pixelFormat = PixelFormat::YUYV;
    int width = 0;
    int height = 0;
    int stride = 0;                     // first plane
    int chromaStride = 0;               // NV12: the U/V plane; I420: U and V; YUYV: 0
    std::size_t chromaOffset = 0;       // NV12: the U/V plane; I420: the U plane
    std::size_t secondChromaOffset = 0; // I420: the V plane
    std::size_t requiredBytes = 0;      // one past the last byte any conversion reads
};

// The bytes of one row of the first plane that a conversion reads: YUYV whole pixel pairs (four
// bytes per two pixels, an odd width rounded up), NV12 and I420 one byte per pixel. 0 for MJPEG.
int minimumRawStride(PixelFormat format, int width);

// The layout of a raw frame of this format and size, with the driver's bytes-per-line (0: rows
// packed at minimumRawStride), when dataSize bytes hold every byte its conversion reads, with
// chroma rows read as whole U/V pairs (odd widths and heights rounded up). None for MJPEG, a
// side outside 1 to maxCameraFrameSide, a negative stride or one shorter than minimumRawStride,
// or short data.
std::optional<RawFrameLayout> rawFrameLayout(PixelFormat format, int width, int height, int bytesPerLine,
                                             std::size_t dataSize);
std::optional<RawFrameLayout> rawFrameLayout(const CameraFrame &frame);

} // namespace tarnel
