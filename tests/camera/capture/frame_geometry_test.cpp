// The geometry check every reader of raw frames makes first: strides shorter than a row, odd
// sizes, short buffers and sizes beyond any camera's are refused before a byte is read or
// anything is allocated, and what it accepts converts without reading past the frame's last
// byte (the frame ends at an inaccessible page).

#include "app/camera/frame_geometry.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/raw_frame_conversion.h"
#include "app/camera/recording/recording_frame_decoder.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tarnel
{
namespace
{

// 641 × 481 frames at their tightest: NV12 chroma rows are read as whole U/V pairs (642
// bytes) at the luma stride; I420 chroma planes have a stride of 321 and 241 rows.
constexpr std::size_t oddNv12Bytes = 641 * 481 + 641 * 240 + 642;
constexpr std::size_t oddI420Bytes = 641 * 481 + 321 * 241 + 321 * 240 + 321;

struct GeometryCase {
    const char *name;
    PixelFormat format;
    int width, height, bytesPerLine;
    std::size_t size;
    bool accepted;
};

const GeometryCase geometryCases[] = {
    {"YUYV packed", PixelFormat::YUYV, 640, 480, 1280, 640 * 480 * 2, true},
    {"YUYV without a stride", PixelFormat::YUYV, 640, 480, 0, 640 * 480 * 2, true},
    {"YUYV padded rows, last row unpadded", PixelFormat::YUYV, 640, 480, 1300, 1300 * 479 + 1280, true},
    {"YUYV declared at 8 bits per pixel", PixelFormat::YUYV, 640, 480, 640, 640 * 480 * 2, false},
    {"YUYV stride one byte short of a row", PixelFormat::YUYV, 640, 480, 1279, 640 * 480 * 2, false},
    {"YUYV odd width reads a whole pixel pair", PixelFormat::YUYV, 641, 3, 1282, 1282 * 3 + 2, false},
    {"YUYV odd width, whole pairs", PixelFormat::YUYV, 641, 3, 1284, 1284 * 3, true},
    {"YUYV one byte short", PixelFormat::YUYV, 640, 480, 1280, 640 * 480 * 2 - 1, false},
    {"NV12", PixelFormat::NV12, 640, 480, 640, 640 * 480 * 3 / 2, true},
    {"NV12 one byte short", PixelFormat::NV12, 640, 480, 640, 640 * 480 * 3 / 2 - 1, false},
    {"NV12 stride short of a row", PixelFormat::NV12, 640, 480, 639, 640 * 480 * 3 / 2, false},
    {"NV12 odd size", PixelFormat::NV12, 641, 481, 641, oddNv12Bytes, true},
    {"NV12 odd size, last U/V pair cut", PixelFormat::NV12, 641, 481, 641, oddNv12Bytes - 1, false},
    {"I420", PixelFormat::I420, 640, 480, 640, 640 * 480 * 3 / 2, true},
    {"I420 one byte short", PixelFormat::I420, 640, 480, 640, 640 * 480 * 3 / 2 - 1, false},
    {"I420 odd size", PixelFormat::I420, 641, 481, 641, oddI420Bytes, true},
    {"I420 odd size, one byte short", PixelFormat::I420, 641, 481, 641, oddI420Bytes - 1, false},
    {"65535 x 65535 in 1 MiB", PixelFormat::YUYV, 65535, 65535, 131070, 1 << 20, false},
    {"a side beyond 8192, data enough", PixelFormat::YUYV, 8194, 1, 0, 8194 * 2, false},
    {"8192 wide", PixelFormat::YUYV, 8192, 1, 0, 8192 * 2, true},
    {"negative stride", PixelFormat::NV12, 64, 48, -64, 64 * 48 * 2, false},
    {"no width", PixelFormat::I420, 0, 48, 0, 64 * 48 * 2, false},
    {"MJPEG has no raw layout", PixelFormat::MJPEG, 64, 48, 0, 64 * 48 * 2, false},
};

TEST(FrameGeometry, RefusesStridesShorterThanARowOddSizesCutShortAndAbsurdSides)
{
    for (const GeometryCase &c : geometryCases) {
        SCOPED_TRACE(c.name);
        const std::optional<RawFrameLayout> layout =
            rawFrameLayout(c.format, c.width, c.height, c.bytesPerLine, c.size);
        ASSERT_EQ(layout.has_value(), c.accepted);
        EXPECT_LE(layout.value_or(RawFrameLayout{}).requiredBytes, c.size);
    }
}

// Every reader refuses the frames the check refuses, before allocating for their size: a
// 65535 × 65535 frame would ask for gigabytes.
TEST(FrameGeometry, EveryDecoderRefusesWhatTheCheckRefuses)
{
    PreviewRenderer renderer;
    RecordingFrameDecoder recordingDecoder;
    for (const GeometryCase &c : geometryCases) {
        if (c.accepted || c.format == PixelFormat::MJPEG)
            continue;
        SCOPED_TRACE(c.name);
        CameraFrame frame{c.format, c.width, c.height, c.bytesPerLine, 0, 0, {}};
        frame.data.assign(c.size, 0x80);
        EXPECT_FALSE(renderer.hasStreamSize(frame));
        EXPECT_TRUE(renderer.render(frame, 64, 48).isNull());
        EXPECT_TRUE(renderer.renderFullSize(frame).isNull());
        EXPECT_FALSE(recordingDecoder.decode(frame));
    }
}

// Bytes whose end touches an inaccessible page: a read one byte past them faults.
class GuardedBytes
{
  public:
    explicit GuardedBytes(std::size_t size) : size_(size)
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        mapped_ = (size + page - 1) / page * page + page;
        void *base = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            base_ = nullptr;
            return;
        }
        base_ = static_cast<std::uint8_t *>(base);
        if (mprotect(base_ + mapped_ - page, page, PROT_NONE) != 0) {
            munmap(base_, mapped_);
            base_ = nullptr;
            return;
        }
        data_ = base_ + mapped_ - page - size;
        for (std::size_t i = 0; i < size; ++i)
            data_[i] = std::uint8_t(i * 7);
    }
    ~GuardedBytes()
    {
        if (base_)
            munmap(base_, mapped_);
    }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    const std::uint8_t *data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
    std::uint8_t *base_ = nullptr;
    std::uint8_t *data_ = nullptr;
};

TEST(FrameGeometry, AcceptedFramesConvertWithoutReadingPastTheirEnd)
{
    struct Case {
        PixelFormat format;
        int width, height, extraStride;
    };
    // Odd and even sides, widths that leave a tail after libyuv's SIMD blocks, padded rows.
    const Case cases[] = {
        {PixelFormat::YUYV, 640, 480, 0}, {PixelFormat::YUYV, 641, 481, 0}, {PixelFormat::YUYV, 33, 7, 6},
        {PixelFormat::YUYV, 1, 1, 0},     {PixelFormat::NV12, 640, 480, 0}, {PixelFormat::NV12, 641, 481, 0},
        {PixelFormat::NV12, 33, 7, 3},    {PixelFormat::NV12, 1, 1, 0},     {PixelFormat::I420, 640, 480, 0},
        {PixelFormat::I420, 641, 481, 0}, {PixelFormat::I420, 33, 7, 5},    {PixelFormat::I420, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.format) << ": " << c.width << " x " << c.height << " + " << c.extraStride);
        const int stride = minimumRawStride(c.format, c.width) + c.extraStride;
        // The tightest data the check accepts for this size and stride.
        const std::optional<RawFrameLayout> roomy =
            rawFrameLayout(c.format, c.width, c.height, stride, SIZE_MAX);
        ASSERT_TRUE(roomy);
        const std::size_t size = roomy->requiredBytes;
        EXPECT_FALSE(rawFrameLayout(c.format, c.width, c.height, stride, size - 1));

        GuardedBytes bytes(size);
        ASSERT_TRUE(bytes.data());
        const std::optional<RawFrameLayout> layout =
            rawFrameLayout(c.format, c.width, c.height, stride, bytes.size());
        ASSERT_TRUE(layout);
        std::vector<std::uint8_t> argb(std::size_t(c.width) * c.height * 4);
        EXPECT_TRUE(convertRawToArgb(*layout, bytes.data(), argb.data(), c.width * 4));
        I420Image picture(c.width, c.height);
        EXPECT_TRUE(convertRawToI420(*layout, bytes.data(), picture));
    }
}

} // namespace
} // namespace tarnel
