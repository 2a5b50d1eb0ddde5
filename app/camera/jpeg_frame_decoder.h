#pragma once
// MJPEG camera frames to pixels, with TurboJPEG. A decoder owns one TurboJPEG handle and is
// used on one thread at a time (the frame queue keeps one, the recorder another).
//
// Bad input is expected from cheap cameras: empty, truncated or corrupt frames give no
// image (every decode returns an empty result); frames without Huffman tables decode with
// the standard tables, as UVC MJPEG requires. Every decode starts with readHeader, which
// refuses a size beyond any camera's and a progressive frame (UVC MJPEG is baseline; a
// progressive one would cost many frames' decoding time) before anything is allocated.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnel
{

// Chroma subsampling of a JPEG frame, as TurboJPEG names it.
enum class JpegSubsampling { S444, S422, S420, Gray, S440, S411, Unknown };

struct JpegHeader {
    int width = 0;
    int height = 0;
    JpegSubsampling subsampling = JpegSubsampling::Unknown;
};

// A decoded frame in planar Y'CbCr, planes at the sizes the subsampling gives (for 4:2:0 the
// chroma planes are half width and half height, rounded up). Gray frames have one plane.
struct YuvPlanes {
    int width = 0;
    int height = 0;
    JpegSubsampling subsampling = JpegSubsampling::Unknown;
    std::vector<std::uint8_t> planes[3];
    int strides[3] = {0, 0, 0};
    int planeWidths[3] = {0, 0, 0};
    int planeHeights[3] = {0, 0, 0};
};

// Whether the data starts like a JPEG and has its end marker near its end: a frame cut short
// in transfer lacks it and would decode as a half-grey picture.
bool hasJpegEndMarker(const std::uint8_t *data, std::size_t size);

class JpegFrameDecoder
{
  public:
    JpegFrameDecoder();
    ~JpegFrameDecoder();
    JpegFrameDecoder(const JpegFrameDecoder &) = delete;
    JpegFrameDecoder &operator=(const JpegFrameDecoder &) = delete;

    // Size and subsampling; none for data that does not start a plausible JPEG, for a side
    // beyond maxCameraFrameSide and for a progressive JPEG.
    std::optional<JpegHeader> readHeader(const std::uint8_t *data, std::size_t size);

    // Whether the data is a plausible JPEG of exactly width × height. Costs a header read: a
    // frame that claims another size than its stream was negotiated at is refused with it,
    // before its claimed size is allocated or decoded.
    bool hasSize(const std::uint8_t *data, std::size_t size, int width, int height);

    // The whole frame at full size, Format_RGB32. Null on bad input.
    QImage decode(const std::uint8_t *data, std::size_t size);

    // The frame at exactly width × height, Format_RGB32: decoded with the smallest DCT
    // scaling factor (n/8) that reaches the size, and scaled down with libyuv only when the
    // factor does not land on it. Null on bad input or a non-positive size.
    QImage decodeScaled(const std::uint8_t *data, std::size_t size, int width, int height);
    // The same into `target` (Format_RGB32, not shared), whose size is the one asked for.
    bool decodeScaledInto(const std::uint8_t *data, std::size_t size, QImage &target);

    // The whole frame as planar Y'CbCr (tjDecompressToYUVPlanes), no colour conversion.
    std::optional<YuvPlanes> decodeToYuvPlanes(const std::uint8_t *data, std::size_t size);

    // The same into planes the caller provides, for a frame whose header was read (readHeader)
    // just before: planes[i] with row stride strides[i], each at least planeWidth × planeHeight
    // of its index. Gray frames fill plane 0 only. False on bad input.
    bool decodeToPlanes(const std::uint8_t *data, std::size_t size, const JpegHeader &header,
                        std::uint8_t *const planes[3], const int strides[3]);
    static int planeWidth(const JpegHeader &header, int plane);
    static int planeHeight(const JpegHeader &header, int plane);

    // The scaled size TurboJPEG produces for the smallest factor n/8 whose result covers
    // width × height; the full size when none below 1 does. Exposed for tests and benches.
    static void scaledDecodeSize(int fullWidth, int fullHeight, int width, int height, int *scaledWidth,
                                 int *scaledHeight);

  private:
    bool plausibleFrame(const std::uint8_t *data, std::size_t size) const;
    // TurboJPEG can leave a handle half-way through a failed decode, so that the next call
    // misreads a good frame; a fresh handle after every failure is cheap and certain.
    void discardHandle();

    void *handle_ = nullptr;            // tjhandle
    std::vector<std::uint8_t> scratch_; // the DCT-scaled image before a final libyuv scale
};

} // namespace tarnel
