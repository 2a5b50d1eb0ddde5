#pragma once
// Camera frames to 32-bit images (Format_RGB32) for the preview and for snapshots: MJPEG with
// TurboJPEG's DCT scaling, YUYV, NV12 and I420 with libyuv. Keeps its decoder and scratch
// buffers between frames; one renderer per thread. An MJPEG frame whose header gives another
// size than the frame's own (the stream's) gives no image and costs no decode.

#include "app/camera/camera_frame.h"
#include "app/camera/jpeg_frame_decoder.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace tarnel
{

class PreviewRenderer
{
  public:
    // Whether the frame can be what its stream delivers: an MJPEG frame's header must give the
    // frame's (negotiated) size; a raw frame's stride and data must hold its size (the geometry
    // check of frame_geometry.h). Every render makes the same check before it allocates.
    bool hasStreamSize(const CameraFrame &frame);

    // The frame scaled to exactly width × height; null for a frame that does not decode.
    QImage render(const CameraFrame &frame, int width, int height);

    // The frame at its own size; null for a frame that does not decode.
    QImage renderFullSize(const CameraFrame &frame);

  private:
    QImage renderRaw(const CameraFrame &frame, int width, int height);
    // A width × height image to draw into: the last one handed out when its receiver has let
    // go of it (no allocation, no fresh pages to fault in), else a new one.
    QImage takeImage(int width, int height);

    JpegFrameDecoder jpeg_;
    std::vector<std::uint8_t> scratch_; // full-size conversion before a libyuv scale
    QImage lastImage_;                  // shares its pixels with the last image handed out
};

} // namespace tarnel
