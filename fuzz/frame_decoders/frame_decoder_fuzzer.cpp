// Feeds arbitrary bytes to every frame decoder the preview and the recorder use. The first
// byte picks the pixel format; for raw formats the next four give the frame size the driver
// would report, so that short and odd-sized buffers are exercised too. For MJPEG the rest is
// the frame, and the stream's size is the one its header gives when that is a size a camera
// streams at, or (top bit of the first byte set, or a header beyond 1920 × 1080) another one,
// which every decoder must refuse before allocating anything for the header's size.
// seeds/ holds valid frames of each kind to start from (see CMakeLists.txt).

#include "app/camera/jpeg_frame_decoder.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/recording/recording_frame_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace tarnel;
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
    frame.bytesPerLine = data[1] & 0x80 ? 0 : width * (selector == 1 ? 2 : 1) + (data[2] >> 4);
    frame.data.assign(data + 5, data + size);
    renderer.render(frame, 64, 36);
    renderer.renderFullSize(frame);
    recordingDecoder.decode(frame);
    return 0;
}
