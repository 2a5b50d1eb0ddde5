#pragma once
// While recording, a frame handed to the recorder is decoded once, on the frame queue, to a
// full-size I420 picture; the recorder encodes that picture and the preview image of the same
// frame is scaled down from it, so the JPEG's entropy decoding (the dominant cost of MJPEG) is
// never paid twice.
//
// Threads: a decoder is used on one thread (the frame queue).

#include "app/camera/camera_frame.h"
#include "app/camera/jpeg_frame_decoder.h"
#include "app/camera/recording/i420_image.h"

#include <QImage>
#include <memory>
#include <vector>

namespace tarnel
{

class I420ImagePool;

class RecordingFrameDecoder
{
  public:
    // Pictures come from `pool` when one is given (reused between frames), else fresh.
    explicit RecordingFrameDecoder(std::shared_ptr<I420ImagePool> pool = nullptr);
    ~RecordingFrameDecoder();

    // The frame at full size in I420 (MJPEG: straight to Y'CbCr planes, chroma halved; raw
    // formats converted with libyuv). Null for a frame that does not decode, and for an MJPEG
    // frame whose header gives another size than the frame's own.
    std::shared_ptr<I420Image> decode(const CameraFrame &frame);

  private:
    std::shared_ptr<I420Image> decodeJpeg(const CameraFrame &frame);
    std::shared_ptr<I420Image> newPicture(int width, int height);

    const std::shared_ptr<I420ImagePool> pool_;
    JpegFrameDecoder jpeg_;
    std::vector<std::uint8_t> scratch_[3]; // planes that do not fit the picture's layout
};

// JPEG frames carry full-range Y'CbCr; raw camera formats limited range.
bool hasFullRangeColor(PixelFormat format);

// A preview image (Format_RGB32) of exactly width x height from a decoded picture.
class I420PreviewRenderer
{
  public:
    QImage render(const I420Image &picture, bool fullRangeColor, int width, int height);

  private:
    I420Image scaled_; // kept between frames: the preview size rarely changes
};

} // namespace tarnel
