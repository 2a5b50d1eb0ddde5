// Feeds arbitrary bytes to every frame decoder the preview and the recorder use. The first
// byte picks the pixel format; for raw formats the next four give the frame size the driver
// would report and the stride (bytes-per-line): the driver's default, a row plus a few bytes,
// less than a row, or one byte per pixel (what uvcvideo reports for a YUYV format declaring
// 8 bits per pixel), so that short buffers, short strides and odd sizes are exercised too.
// For MJPEG the rest is the frame, and the stream's size is the one its header gives when
// that is a size a camera streams at, or (top bit of the first byte set, or a header beyond
// 1920 × 1080) another one, which every decoder must refuse before allocating anything for
// the header's size.
//
// libyuv is the system's, not built with the sanitizers, so a read past the frame inside it
// would go unseen: whenever the geometry check accepts a raw frame, the harness works out on
// its own which bytes the libyuv conversion reads and stops when the frame does not hold them.
// seeds/ holds valid frames of each kind to start from (see CMakeLists.txt).

#include "app/camera/frame_geometry.h"
#include "app/camera/jpeg_frame_decoder.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/recording/recording_frame_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

using namespace tarnel;

// One past the last byte libyuv's conversion of this frame reads (YUY2To*, NV12To*, I420To*,
// I420Copy): every row of every plane, chroma planes (h + 1) / 2 rows of whole samples, a
// YUYV row whole pixel pairs. Written from libyuv's row loops, independently of the check.
std::uint64_t bytesLibyuvReads(PixelFormat format, std::uint64_t w, std::uint64_t h, std::uint64_t stride)
{
    const std::uint64_t chromaRows = (h + 1) / 2;
    switch (format) {
    case PixelFormat::YUYV:
        return (h - 1) * stride + (w + 1) / 2 * 4;
    case PixelFormat::NV12:
        return h * stride + (chromaRows - 1) * stride + (w + 1) / 2 * 2;
    case PixelFormat::I420: {
        const std::uint64_t halfStride = (stride + 1) / 2;
        return h * stride + chromaRows * halfStride + (chromaRows - 1) * halfStride + (w + 1) / 2;
    }
    case PixelFormat::MJPEG:
        break;
    }
    return 0;
}

void checkGeometry(const CameraFrame &frame)
{
    const std::optional<RawFrameLayout> layout = rawFrameLayout(frame);
    if (!layout)
        return;
    const std::uint64_t defaultStride =
        frame.pixelFormat == PixelFormat::YUYV ? std::uint64_t(frame.width + 1) / 2 * 4 : frame.width;
    const std::uint64_t stride = frame.bytesPerLine > 0 ? std::uint64_t(frame.bytesPerLine) : defaultStride;
    const std::uint64_t reads = bytesLibyuvReads(frame.pixelFormat, frame.width, frame.height, stride);
    if (std::uint64_t(layout->stride) != stride || reads > frame.data.size()) {
        std::fprintf(stderr,
                     "geometry check accepted format %d %d x %d, stride %d, %zu bytes; libyuv reads %llu\n",
                     int(frame.pixelFormat), frame.width, frame.height, frame.bytesPerLine, frame.data.size(),
                     static_cast<unsigned long long>(reads));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 5)
        return 0;
    static JpegFrameDecoder decoder; // one handle across inputs, as on the frame queue
    static PreviewRenderer renderer;
    static RecordingFrameDecoder recordingDecoder;
    const int selector = data[0] % 4;
    const int width = 1 + (data[1] | (data[2] & 0x01) << 8);
    const int height = 1 + (data[3] | (data[4] & 0x01) << 8);

    CameraFrame frame;
    frame.width = width;
    frame.height = height;
    if (selector == 0) {
        const std::uint8_t *jpeg = data + 1;
        const std::size_t jpegSize = size - 1;
        frame.pixelFormat = PixelFormat::MJPEG;
        frame.data.assign(jpeg, jpeg + jpegSize);
        frame.width = 640;
        frame.height = 480;
        if (auto header = decoder.readHeader(jpeg, jpegSize);
            header && std::int64_t(header->width) * header->height <= 1920 * 1080) {
            const bool otherSize = data[0] & 0x80;
            frame.width = header->width + (otherSize ? 1 : 0);
            frame.height = header->height;
        }
        renderer.render(frame, 96, 54);
        renderer.renderFullSize(frame);
        recordingDecoder.decode(frame);
        return 0;
    }
    frame.pixelFormat = selector == 1   ? PixelFormat::YUYV
                        : selector == 2 ? PixelFormat::NV12
                                        : PixelFormat::I420;
    const int row = width * (selector == 1 ? 2 : 1);
    const int delta = data[2] >> 4;
    switch ((data[4] >> 1) & 3) {
    case 0:
        frame.bytesPerLine = 0; // the driver gave none: rows packed
        break;
    case 1:
        frame.bytesPerLine = row + delta;
        break;
    case 2:
        frame.bytesPerLine = std::max(1, row - 1 - delta); // less than a row
        break;
    default:
        frame.bytesPerLine = std::max(1, width + delta - 8); // about one byte per pixel
        break;
    }
    frame.data.assign(data + 5, data + size);
    checkGeometry(frame);
    const bool accepted = rawFrameLayout(frame).has_value();
    const bool rendered = !renderer.render(frame, 64, 36).isNull();
    const bool renderedFull = !renderer.renderFullSize(frame).isNull();
    const bool decoded = recordingDecoder.decode(frame) != nullptr;
    if (!accepted && (rendered || renderedFull || decoded))
        std::abort(); // a decoder read a frame the geometry check refused
    return 0;
}
