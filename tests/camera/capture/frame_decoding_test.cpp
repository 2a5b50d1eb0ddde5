// Camera frames to images: DCT-scaled MJPEG decoding to the preview size, full-size and planar
// decodes, raw YUV formats through libyuv, and bad frames that must give no image.

#include "app/camera/camera_controller.h"
#include "app/camera/jpeg_frame_decoder.h"
#include "app/camera/preview_renderer.h"
#include "app/camera/recording/recording_frame_decoder.h"
#include "platform/simulated/simulated_camera_system.h"
#include "platform/simulated/test_pattern.h"

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>
#include <turbojpeg.h>

namespace tarnel
{
namespace
{

// Mean absolute difference per colour channel of two equally sized 32-bit images.
double meanDifference(const QImage &a, const QImage &b)
{
    // Differing sizes return 255, the largest possible per-channel mean, so every threshold the
    // tests use fails.
    if (a.size() != b.size())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const std::uint8_t *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const std::uint8_t *>(b.constScanLine(y));
        // Each pixel has four bytes. The fourth byte of each pixel is skipped, so the sum covers
        // three channels, which matches the divisor below.
        for (int x = 0; x < a.width() * 4; ++x) {
            if (x % 4 != 3)
                sum += std::abs(int(pa[x]) - int(pb[x]));
        }
    }
    return sum / (double(a.width()) * a.height() * 3);
}

// drawTestPattern returns four bytes per pixel. The QImage built on that buffer does not own it
// and the vector dies on return, so the image is copied.
QImage patternImage(int width, int height, std::uint64_t index)
{
    const std::vector<std::uint8_t> pixels = drawTestPattern(width, height, index, 0);
    return QImage(pixels.data(), width, height, width * 4, QImage::Format_RGB32).copy();
}

std::vector<std::uint8_t> jpegOf(int width, int height, std::uint64_t index = 0)
{
    return SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, width, height, 0, index)->data;
}

TEST(PreviewSize, FitsInside960By540KeepingTheAspect)
{
    struct Case {
        int w, h;
        PreviewSize expected;
    };
    // Worked examples: 1000 × 540 scales by 0.96, so the height 540 becomes 518. 960 × 541 scales
    // by 540/541, so the width becomes 958. 640 × 480 already fits and is not enlarged. 4000 × 1
    // keeps a height of 1 rather than 0. A zero side gives 0 × 0.
    const Case cases[] = {
        {3840, 2160, {960, 540}}, {1920, 1080, {960, 540}}, {1280, 720, {960, 540}},
        {640, 480, {640, 480}},   {1000, 540, {960, 518}},  {960, 541, {958, 540}},
        {960, 540, {960, 540}},   {4000, 1, {960, 1}},      {0, 480, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(previewSizeForFrame(c.w, c.h), c.expected);
    }
}

TEST(FormatChoice, ClosestFormatWithTheFrameRateWins)
{
    auto format = [](int w, int h, double lo, double hi) {
        return CameraFormat{PixelFormat::MJPEG, w, h, {{lo, hi}}};
    };
    CameraDevice device;
    device.formats = {format(1280, 720, 30, 30), format(1920, 1080, 15, 15)};
    // 1920 × 1080 offers only 15 fps, so the 30 fps request falls back to 1280 × 720.
    EXPECT_EQ(formatForResolution(device, {1920, 1080, 30}), device.formats[0]); // 1080p lacks 30 fps

    // Against 1360 × 840, both formats are off by 80 in width and 120 in height, so the tie goes
    // to the one listed first.
    device.formats = {format(1280, 960, 5, 30), format(1440, 720, 30, 60)}; // equal scores: first listed
    EXPECT_EQ(formatForResolution(device, {1360, 840, 30}), device.formats[0]);

    // Rates at the ends of a range count. 25 is the top of 5 to 25 and 60 is the top of 30 to 60,
    // while 90 lies in neither range, so no format is found.
    device.formats = {format(640, 480, 5, 25), format(800, 600, 30, 60)}; // range ends count
    EXPECT_EQ(formatForResolution(device, {640, 480, 25}), device.formats[0]);
    EXPECT_EQ(formatForResolution(device, {640, 480, 60}), device.formats[1]);
    EXPECT_EQ(formatForResolution(device, {640, 480, 90}), std::nullopt);
}

TEST(JpegFrameDecoder, ScaledDecodeUsesTheSmallestEighthThatCoversThePreview)
{
    struct Case {
        int fullW, fullH;
        QSize scaled;
    };
    // Worked example: 2592 × 1944 previews at 720 × 540. At 2/8 the decode would be 648 × 486,
    // which is too small. At 3/8 it is 972 × 729, which covers the preview and is then scaled
    // down. For 1000 × 540 even 7/8 gives only 875 wide, below the 960 needed, so the full size is
    // decoded.
    const Case cases[] = {
        {1920, 1080, {960, 540}}, // 1/2
        {3840, 2160, {960, 540}}, // 1/4
        {1280, 720, {960, 540}},  // 6/8
        {2592, 1944, {972, 729}}, // 3/8, then scaled to 720 × 540
        {1000, 540, {1000, 540}}, // nothing below 1 covers 960 × 518
    };
    for (const Case &c : cases) {
        const PreviewSize target = previewSizeForFrame(c.fullW, c.fullH);
        int w = 0, h = 0;
        JpegFrameDecoder::scaledDecodeSize(c.fullW, c.fullH, target.width, target.height, &w, &h);
        EXPECT_EQ(QSize(w, h), c.scaled) << c.fullW << " x " << c.fullH;
    }
}

TEST(JpegFrameDecoder, PreviewDecodeMatchesTheFullPicture)
{
    JpegFrameDecoder decoder;
    for (auto [w, h] : {std::pair{1920, 1080}, {1280, 720}, {1000, 540}, {2592, 1944}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const std::vector<std::uint8_t> jpeg = jpegOf(w, h);
        const PreviewSize size = previewSizeForFrame(w, h);
        const QImage preview = decoder.decodeScaled(jpeg.data(), jpeg.size(), size.width, size.height);
        ASSERT_EQ(preview.size(), QSize(size.width, size.height));
        const QImage reference =
            patternImage(w, h, 0).scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The thresholds are mean errors out of 255 per channel. They leave room for both JPEG
        // loss and the differences between scaling methods.
        EXPECT_LT(meanDifference(preview, reference), 6.0);
    }
}

TEST(JpegFrameDecoder, FullAndPlanarDecodesKeepTheSizeAndPicture)
{
    JpegFrameDecoder decoder;
    const std::vector<std::uint8_t> jpeg = jpegOf(640, 480, 3);
    const QImage full = decoder.decode(jpeg.data(), jpeg.size());
    ASSERT_EQ(full.size(), QSize(640, 480));
    EXPECT_LT(meanDifference(full, patternImage(640, 480, 3)), 4.0);

    const std::optional<JpegHeader> header = decoder.readHeader(jpeg.data(), jpeg.size());
    ASSERT_TRUE(header);
    // The simulated MJPEG is 4:2:2, so its chroma planes have half the width and the full height,
    // as the 320 and 480 below show.
    EXPECT_EQ(header->subsampling, JpegSubsampling::S422);

    const std::optional<YuvPlanes> yuv = decoder.decodeToYuvPlanes(jpeg.data(), jpeg.size());
    ASSERT_TRUE(yuv);
    EXPECT_EQ((std::vector<int>{yuv->planeWidths[0], yuv->planeWidths[1], yuv->planeHeights[1]}),
              (std::vector<int>{640, 320, 480}));
    QImage fromPlanes(640, 480, QImage::Format_RGB32);
    // The decoded planes are converted with libyuv's full-range 4:2:2 conversion. The result
    // should match TurboJPEG's own full decode closely.
    libyuv::J422ToARGB(yuv->planes[0].data(), yuv->strides[0], yuv->planes[1].data(), yuv->strides[1],
                       yuv->planes[2].data(), yuv->strides[2], fromPlanes.bits(),
                       int(fromPlanes.bytesPerLine()), 640, 480);
    EXPECT_LT(meanDifference(fromPlanes, full), 3.0);
}

// UVC cameras leave out the Huffman tables (DHT segments) and rely on the standard ones.
std::vector<std::uint8_t> withoutHuffmanTables(const std::vector<std::uint8_t> &jpeg)
{
    // Keeps the two-byte start-of-image marker, then walks the segments. Each length is big-endian
    // and counts its own two bytes but not the marker, so a segment spans 2 + length bytes.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const std::uint8_t marker = jpeg[i + 1];
        const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        // At the start of scan, the remaining bytes, compressed data and end marker included, are
        // copied unparsed.
        if (marker == 0xDA)
            break; // the scan runs to the end
        // Drops the Huffman table segments and keeps every other header segment as it is.
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
        i += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + i, jpeg.end());
    return out;
}

TEST(JpegFrameDecoder, FramesWithoutHuffmanTablesDecode)
{
    JpegFrameDecoder decoder;
    const std::vector<std::uint8_t> jpeg = jpegOf(640, 480);
    const std::vector<std::uint8_t> stripped = withoutHuffmanTables(jpeg);
    // The size check proves that tables were actually removed, so the test cannot pass on an
    // unchanged JPEG.
    ASSERT_LT(stripped.size(), jpeg.size());
    const QImage image = decoder.decode(stripped.data(), stripped.size());
    EXPECT_EQ(image, decoder.decode(jpeg.data(), jpeg.size()));
}

TEST(JpegFrameDecoder, BadFramesGiveNoImage)
{
    const std::vector<std::uint8_t> good = jpegOf(640, 480);
    // The cases: half a frame; every seventh byte flipped from a third of the way in, with the
    // last two bytes left intact; start and end markers around filler; and a header that ends at
    // once.
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<std::uint8_t> scrambled = good;
    for (std::size_t i = good.size() / 3; i < good.size() - 2; i += 7)
        scrambled[i] ^= 0x5A;
    std::vector<std::uint8_t> garbage(5000, 0x37);
    garbage[0] = 0xFF, garbage[1] = 0xD8, garbage[4998] = 0xFF, garbage[4999] = 0xD9;
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 200);
    headerOnly.push_back(0xFF), headerOnly.push_back(0xD9);

    const std::pair<const char *, std::vector<std::uint8_t>> cases[] = {
        {"empty", {}},        {"two bytes", {0xFF, 0xD8}}, {"truncated", truncated}, {"scrambled", scrambled},
        {"garbage", garbage}, {"header only", headerOnly},
    };
    JpegFrameDecoder decoder;
    PreviewRenderer renderer;
    for (const auto &[name, data] : cases) {
        SCOPED_TRACE(name);
        // Each entry point must return nothing: the full decode, the scaled decode, the planar
        // decode and the renderer's MJPEG path.
        EXPECT_TRUE(decoder.decode(data.data(), data.size()).isNull());
        EXPECT_TRUE(decoder.decodeScaled(data.data(), data.size(), 320, 240).isNull());
        EXPECT_FALSE(decoder.decodeToYuvPlanes(data.data(), data.size()));
        CameraFrame frame{PixelFormat::MJPEG, 640, 480, 0, 0, 0, data};
        EXPECT_TRUE(renderer.render(frame, 320, 240).isNull());
    }
    // The decoder is still good for the next frame.
    EXPECT_FALSE(decoder.decode(good.data(), good.size()).isNull());
}

// The JPEG with its frame header (SOF0) saying width × height instead of its real size.
std::vector<std::uint8_t> claimingSize(std::vector<std::uint8_t> jpeg, int width, int height)
{
    // In a baseline frame header, the marker and the length take four bytes and one precision byte
    // follows. Height and width then sit big-endian at offsets 5 and 7. The i + 9 bound keeps
    // offset 8 inside the buffer.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = std::uint8_t(height >> 8), jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8), jpeg[i + 8] = std::uint8_t(width);
            return jpeg;
        }
    }
    // A JPEG without a baseline frame header fails the test instead of silently testing an
    // unchanged frame.
    ADD_FAILURE() << "no baseline frame header";
    return jpeg;
}

TEST(FrameDecoders, AFrameWhoseHeaderGivesAnotherSizeThanItsStreamIsNotDecoded)
{
    struct Case {
        const char *name;
        std::vector<std::uint8_t> data;
        bool decodes;
    };
    const Case cases[] = {
        {"the stream's size", jpegOf(320, 240), true},
        // A few kilobytes claiming 8000 × 8000 would cost seconds and hundreds of megabytes.
        {"claims 8000 x 8000", claimingSize(jpegOf(320, 240), 8000, 8000), false},
        {"a smaller real frame", jpegOf(160, 120), false},
        {"a larger real frame", jpegOf(640, 480), false},
    };
    PreviewRenderer renderer;
    RecordingFrameDecoder recordingDecoder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The frame declares 320 × 240, so only a JPEG whose header gives exactly that size may be
        // decoded, whether the header lies or the data really is another size.
        const CameraFrame frame{PixelFormat::MJPEG, 320, 240, 0, 0, 0, c.data};
        EXPECT_EQ(renderer.hasStreamSize(frame), c.decodes);
        EXPECT_EQ(!renderer.render(frame, 160, 120).isNull(), c.decodes);
        EXPECT_EQ(!renderer.renderFullSize(frame).isNull(), c.decodes);
        EXPECT_EQ(recordingDecoder.decode(frame) != nullptr, c.decodes);
    }
}

// The test pattern as a 4:2:0 JPEG, compressed with the given TurboJPEG flags.
std::vector<std::uint8_t> compressPattern(int width, int height, int flags)
{
    // Uses pattern index 3 with four-byte BGRX pixels at a pitch of width × 4 and quality 85. The
    // result is empty if the handle or the compression fails, which the test asserts against.
    const std::vector<std::uint8_t> pixels = drawTestPattern(width, height, 3, 0);
    tjhandle handle = tjInitCompress();
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> result;
    if (handle && tjCompress2(handle, pixels.data(), width, width * 4, height, TJPF_BGRX, &jpeg, &size,
                              TJSAMP_420, 85, flags) == 0)
        result.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    if (handle)
        tjDestroy(handle);
    return result;
}

// UVC MJPEG is baseline. A progressive frame is decoded in many passes over the whole picture
// (a small one can cost many frames' time), so every decoder refuses it before decoding.
TEST(FrameDecoders, AProgressiveJpegIsRefusedBeforeDecoding)
{
    JpegFrameDecoder decoder;
    PreviewRenderer renderer;
    RecordingFrameDecoder recordingDecoder;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<std::uint8_t> jpeg =
            compressPattern(320, 240, progressive ? TJFLAG_PROGRESSIVE : 0);
        ASSERT_FALSE(jpeg.empty());
        const CameraFrame frame{PixelFormat::MJPEG, 320, 240, 0, 0, 0, jpeg};
        // Even reading the header refuses a progressive JPEG, so the refusal happens before any
        // decoding.
        EXPECT_EQ(decoder.readHeader(jpeg.data(), jpeg.size()).has_value(), !progressive);
        EXPECT_EQ(decoder.decode(jpeg.data(), jpeg.size()).isNull(), progressive);
        EXPECT_EQ(decoder.decodeToYuvPlanes(jpeg.data(), jpeg.size()).has_value(), !progressive);
        EXPECT_EQ(renderer.hasStreamSize(frame), !progressive);
        EXPECT_EQ(renderer.render(frame, 160, 120).isNull(), progressive);
        EXPECT_EQ(recordingDecoder.decode(frame) == nullptr, progressive);
    }
}

TEST(PreviewRenderer, RawFormatsConvertAndScale)
{
    const QImage reference = patternImage(640, 480, 2);
    PreviewRenderer renderer;
    for (PixelFormat format : {PixelFormat::YUYV, PixelFormat::NV12, PixelFormat::I420}) {
        SCOPED_TRACE(int(format));
        // Each raw format is encoded from pattern index 2 and compared with the same pattern drawn
        // directly.
        const CameraFramePtr frame = encodeTestPattern(format, 640, 480, 2, 0);
        ASSERT_TRUE(frame);
        EXPECT_LT(meanDifference(renderer.renderFullSize(*frame), reference), 6.0);
        EXPECT_EQ(renderer.render(*frame, 320, 240).size(), QSize(320, 240));

        CameraFrame shortFrame = *frame;
        shortFrame.data.resize(shortFrame.data.size() - 1); // one byte short: never read past the end
        EXPECT_TRUE(renderer.renderFullSize(shortFrame).isNull());
    }
}

// A rendered preview may still be held by the UI. Rendering the next frame must not write into it,
// and rendering the first frame again must give the same picture.
TEST(PreviewRenderer, NeverDrawsIntoAnImageSomeoneStillHolds)
{
    const CameraFramePtr first = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 1280, 720, 0, 1);
    const CameraFramePtr second = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 1280, 720, 0, 2);
    PreviewRenderer renderer;
    const QImage held = renderer.render(*first, 960, 540);
    const QImage heldCopy = held.copy();
    const QImage next = renderer.render(*second, 960, 540);
    EXPECT_EQ(held, heldCopy); // the UI's image is untouched
    EXPECT_NE(next, held);
    EXPECT_EQ(renderer.render(*first, 960, 540), heldCopy);
}

} // namespace
} // namespace tarnel
