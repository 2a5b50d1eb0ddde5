#pragma once
// A rectangle of an MJPEG frame, decoded at a DCT scale, to 32-bit pixels (B, G, R, X): only
// the rows and the iMCU columns the rectangle covers are decoded (libjpeg's crop and skip,
// which TurboJPEG's API does not offer). One decoder per thread; it keeps its libjpeg state
// and buffers between frames.
//
// Bad input gives no pixels and leaves the decoder good for the next frame: a frame without
// its end marker (cut short in transfer), a header with another size than the stream's, a
// progressive frame (no UVC camera sends one, and it would be decoded whole), and any corrupt
// data in the rows decoded. Frames without Huffman tables decode with the standard tables.

#include "app/camera/preview_region.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarnel
{

class JpegRegionDecoder
{
  public:
    JpegRegionDecoder();
    ~JpegRegionDecoder();
    JpegRegionDecoder(const JpegRegionDecoder &) = delete;
    JpegRegionDecoder &operator=(const JpegRegionDecoder &) = delete;

    // Where the decoded rectangle's top-left pixel is and the byte step between its rows;
    // null data when the frame does not decode.
    struct Pixels {
        const std::uint8_t *data = nullptr;
        int stride = 0;
    };

    // `scaledRegion` of the frame decoded at dctScale / 8 (1 .. 8), in the scaled picture's
    // pixels, for a frame that must be exactly frameSize. The pixels go straight into
    // `target` (room for the rectangle at `targetStride`) when the decode's columns land on
    // the rectangle exactly, else into the decoder's own buffer (valid until the next call).
    Pixels decode(const std::uint8_t *data, std::size_t size, PixelSize frameSize, int dctScale,
                  const PixelRect &scaledRegion, std::uint8_t *target = nullptr, int targetStride = 0);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tarnel
