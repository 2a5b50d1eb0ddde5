// Preview images of the zoom region: a zoomed preview holds the sensor's own detail, the 1×
// preview is the classic whole-frame one, and bad frames give no image.

#include "app/camera/preview_renderer.h"
#include "app/camera/region_preview_renderer.h"
#include "jpeg_test_frames.h"
#include "platform/simulated/simulated_camera_system.h"
#include "platform/simulated/test_pattern.h"

#include <cstring>
#include <gtest/gtest.h>
#include <libyuv/convert_from_argb.h>

namespace tarnel
{
namespace
{

using testing::claimingSize;
using testing::encodeJpeg;
using testing::withoutHuffmanTables;

// The default main window's preview area.
constexpr PixelSize windowSurface{908, 756};

// A smooth gradient with a one-pixel black and white checkerboard over the middle quarter of
// each side, white where x + y is even: any zoom from 4× up sees only checkerboard.
bool inCheckerboard(int x, int y, int width, int height)
{
    // Integer division places the checkerboard at 1440 to 2399 across and 810 to 1349 down in a
    // 3840 × 2160 picture. The 5× zoom region {1536, 864, 768, 432} ends at 2304 and 1296, so it
    // lies wholly inside.
    return x >= width * 3 / 8 && x < width * 5 / 8 && y >= height * 3 / 8 && y < height * 5 / 8;
}

// Returns BGRX bytes, four per pixel with no row padding, in the layout encodeJpeg and the libyuv
// ARGB converters read with a stride of width × 4.
std::vector<std::uint8_t> detailPicture(int width, int height)
{
    // The size is computed in std::size_t so the product of the sides and 4 is not done in int.
    std::vector<std::uint8_t> bgrx(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = &bgrx[(std::size_t(y) * width + x) * 4];
            if (inCheckerboard(x, y, width, height)) {
                // All three channels get the same value, so the square is grey. Its parity rule is
                // the one checkerboardMisses checks against.
                p[0] = p[1] = p[2] = (x + y) % 2 == 0 ? 255 : 0;
            } else {
                // Blue rises with x and green with y, while red stays fixed. Since x < width, x ×
                // 255 / width never reaches 256 and fits the byte.
                p[0] = std::uint8_t(x * 255 / width), p[1] = std::uint8_t(y * 255 / height), p[2] = 128;
            }
            // The fourth byte is the X channel, which the converters ignore. It is filled anyway
            // so the buffer has no unset bytes.
            p[3] = 255;
        }
    }
    return bgrx;
}

// The picture as each kind of frame a camera sends; MJPEG at 4:4:4 and quality 100 keeps
// one-pixel detail in every channel.
CameraFrame frameOf(PixelFormat format, const std::vector<std::uint8_t> &bgrx, int width, int height)
{
    // Only the raw formats set bytesPerLine below; the MJPEG case fills data alone.
    CameraFrame frame{format, width, height, 0, 0, 0, {}};
    const int argbStride = width * 4;
    const std::size_t pixels = std::size_t(width) * height,
                      chroma = std::size_t((width + 1) / 2) * ((height + 1) / 2);
    std::uint8_t *y = nullptr;
    switch (format) {
    case PixelFormat::MJPEG:
        // 4:4:4 keeps every chroma sample, and quality 100 keeps one-pixel detail through the
        // encode.
        frame.data = encodeJpeg(bgrx, width, height, TJSAMP_444, 100);
        break;
    case PixelFormat::YUYV:
        // YUYV packs two pixels into four bytes, so an odd width rounds up. A width of 641 gives
        // 321 × 4 = 1284 bytes per row.
        frame.bytesPerLine = (width + 1) / 2 * 4;
        frame.data.resize(std::size_t(frame.bytesPerLine) * height);
        libyuv::ARGBToYUY2(bgrx.data(), argbStride, frame.data.data(), frame.bytesPerLine, width, height);
        break;
    case PixelFormat::NV12:
        frame.bytesPerLine = width;
        frame.data.resize(pixels + 2 * chroma);
        y = frame.data.data();
        // NV12's second plane interleaves U and V, so its row is (width + 1) / 2 × 2 bytes long
        // and the plane is 2 × chroma bytes in all.
        libyuv::ARGBToNV12(bgrx.data(), argbStride, y, width, y + pixels, (width + 1) / 2 * 2, width, height);
        break;
    case PixelFormat::I420:
        frame.bytesPerLine = width;
        frame.data.resize(pixels + 2 * chroma);
        y = frame.data.data();
        // I420 stores U and then V as separate planes after Y, each chroma bytes long with rows of
        // (width + 1) / 2 bytes.
        libyuv::ARGBToI420(bgrx.data(), argbStride, y, width, y + pixels, (width + 1) / 2,
                           y + pixels + chroma, (width + 1) / 2, width, height);
        break;
    }
    return frame;
}

// Pixels of a preview image at the region's own size that are not the checkerboard's.
int checkerboardMisses(const RegionPreviewImage &preview)
{
    // A preview that is not at the region's own size counts every region pixel as a miss, so a
    // scaled image cannot pass by accident.
    const PixelRect region = preview.shows.region;
    if (preview.image.size() != QSize(region.width, region.height))
        return region.width * region.height;
    int misses = 0;
    for (int j = 0; j < region.height; ++j) {
        const QRgb *row = reinterpret_cast<const QRgb *>(preview.image.constScanLine(j));
        for (int i = 0; i < region.width; ++i) {
            // Parity is taken in frame coordinates, so it matches detailPicture wherever the
            // region starts, including the odd row at 4.6×.
            const bool white = (region.x + i + region.y + j) % 2 == 0;
            // The checkerboard is grey, so green alone stands for the pixel. The 192 and 64
            // thresholds leave room for compression and colour conversion.
            const int grey = qGreen(row[i]);
            misses += white ? grey < 192 : grey > 64;
        }
    }
    return misses;
}

TEST(RegionPreviewRenderer, AZoomedPreviewHoldsTheSensorsOwnPixels)
{
    constexpr int width = 3840, height = 2160;
    const std::vector<std::uint8_t> picture = detailPicture(width, height);
    RegionPreviewRenderer renderer;
    // The renderer is reused across formats and zooms, so state carried between calls is exercised
    // as well.
    for (PixelFormat format : {PixelFormat::MJPEG, PixelFormat::I420, PixelFormat::YUYV, PixelFormat::NV12}) {
        const CameraFrame frame = frameOf(format, picture, width, height);
        // An empty frame here means encoding failed, and every check below would then be
        // meaningless.
        ASSERT_FALSE(frame.data.empty());
        // 5× starts on whole iMCUs and even pixels; 4.6× starts on an odd row, mid-iMCU.
        for (double zoom : {5.0, 4.6}) {
            SCOPED_TRACE(::testing::Message() << "format " << int(format) << " zoom " << zoom);
            const RegionPreviewImage preview =
                renderer.render(frame, PreviewView{zoom, false, 0, windowSurface});
            const PixelRect region = preview.shows.region;
            ASSERT_EQ(region, zoomCropRect(width, height, zoom));
            // The region is 768 × 432, below the 908 × 756 surface. The image therefore stays at
            // the region's own pixels rather than being enlarged.
            ASSERT_EQ(preview.image.size(), QSize(region.width, region.height));
            EXPECT_EQ(checkerboardMisses(preview), 0);
        }
    }

    // While recording, the preview comes from the recorder's decoded picture.
    I420Image decoded(width, height);
    // The recorder's picture is built from the same pixels with libyuv's J (full-range)
    // conversion, so the checkerboard must survive this path too.
    libyuv::ARGBToJ420(picture.data(), width * 4, decoded.y(), decoded.strideY(), decoded.u(),
                       decoded.strideUV(), decoded.v(), decoded.strideUV(), width, height);
    const RegionPreviewImage preview =
        renderer.render(decoded, true, PreviewView{5.0, false, 0, windowSurface});
    EXPECT_EQ(preview.shows.region, zoomCropRect(width, height, 5.0));
    EXPECT_EQ(checkerboardMisses(preview), 0);
    // An empty picture with a default view yields a null image rather than a crash or a stale one.
    EXPECT_TRUE(renderer.render(I420Image(), true, PreviewView{}).image.isNull());
}

// The decoder's crop and skip give exactly the pixels a whole decode at the same scale has
// there, whatever the subsampling (iMCUs of 8 or 16 pixels, merged upsampling at 4:2:0) and
// wherever the rectangle starts: on an iMCU, mid-iMCU, on an odd row.
TEST(JpegRegionDecoder, ARectangleIsThoseOfTheWholeDecode)
{
    constexpr int width = 1280, height = 720;
    // The same frame is encoded at three subsamplings below, so any row mismatch points at the
    // decoder, not at the picture.
    const std::vector<std::uint8_t> picture = drawTestPattern(width, height, 4, 20);
    const PixelRect rects[] = {
        {0, 0, 1280, 720}, {512, 288, 256, 144}, {517, 291, 301, 97}, {3, 1, 5, 3}, {1200, 700, 80, 20}};
    for (int subsampling : {TJSAMP_444, TJSAMP_422, TJSAMP_420}) {
        const std::vector<std::uint8_t> jpeg = encodeJpeg(picture, width, height, subsampling, 85);
        for (int n : {2, 3, 5, 8}) {
            // The whole frame at scale n, decoded once, is the reference that every part is cut
            // from.
            const PixelRect whole = dctScaledRegion({width, height}, {0, 0, width, height}, n);
            JpegRegionDecoder decoder;
            const JpegRegionDecoder::Pixels all =
                decoder.decode(jpeg.data(), jpeg.size(), {width, height}, n, whole);
            ASSERT_TRUE(all.data);
            // The reference is copied so the comparison does not depend on all.data staying valid
            // across the later decode calls.
            const std::vector<std::uint8_t> reference(all.data,
                                                      all.data + std::size_t(all.stride) * whole.height);
            for (const PixelRect &rect : rects) {
                const PixelRect scaled = dctScaledRegion({width, height}, rect, n);
                SCOPED_TRACE(::testing::Message() << "subsampling " << subsampling << " n " << n << " at "
                                                  << scaled.x << "," << scaled.y);
                std::vector<std::uint8_t> target(std::size_t(scaled.width) * scaled.height * 4);
                // Each rectangle is decoded twice: once into the decoder's own memory via nullptr,
                // and once into a caller buffer with a tight stride of scaled.width × 4.
                for (std::uint8_t *into : {static_cast<std::uint8_t *>(nullptr), target.data()}) {
                    const JpegRegionDecoder::Pixels part = decoder.decode(
                        jpeg.data(), jpeg.size(), {width, height}, n, scaled, into, scaled.width * 4);
                    ASSERT_TRUE(part.data);
                    int differing = 0;
                    for (int y = 0; y < scaled.height; ++y) {
                        // The matching reference row is found by offsetting scaled.y rows and
                        // scaled.x × 4 bytes into the whole decode.
                        const std::uint8_t *want = reference.data() + std::size_t(scaled.y + y) * all.stride +
                                                   std::size_t(scaled.x) * 4;
                        // Rows are counted rather than bytes, so the failure reports how many rows
                        // differ.
                        differing += std::memcmp(part.data + std::size_t(y) * part.stride, want,
                                                 std::size_t(scaled.width) * 4) != 0;
                    }
                    EXPECT_EQ(differing, 0) << "rows differ";
                }
            }
        }
    }
}

// Mean absolute difference per colour channel of two equally sized 32-bit images.
double meanDifference(const QImage &a, const QImage &b)
{
    // A size mismatch or a null image returns 255, the largest possible mean, so it exceeds every
    // tolerance.
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = a.constScanLine(y), *pb = b.constScanLine(y);
        // x walks bytes, and every fourth byte is the X channel, which is skipped. That is why the
        // sum is divided by three channels per pixel.
        for (int x = 0; x < a.width() * 4; ++x)
            sum += x % 4 == 3 ? 0 : std::abs(int(pa[x]) - int(pb[x]));
    }
    return sum / (double(a.width()) * a.height() * 3);
}

TEST(RegionPreviewRenderer, AtOneTimesItIsTheWholeFramePreview)
{
    struct Case {
        const char *name;
        CameraFramePtr frame;
        PixelSize surface;
        // Of these cases, only the 1000 × 540 MJPEG case, decoded at full size and then scaled,
        // gets a loose 1.5 tolerance.
        double tolerance; // mean difference per channel
    };
    // The same pixels, except that a full-size MJPEG decode uses the accurate IDCT (the whole
    // frame path the fast one).
    const Case cases[] = {
        {"4K, the classic size",
         SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 3840, 2160, 2, 3),
         {},
         0.01},
        {"4K in the window", SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 3840, 2160, 2, 3),
         windowSurface, 0.01},
        {"full-size decode, then a scale",
         SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 1000, 540, 2, 3),
         {},
         1.5},
        {"YUYV", encodeTestPattern(PixelFormat::YUYV, 1280, 720, 3, 2), windowSurface, 0.01},
        {"odd-sized YUYV", encodeTestPattern(PixelFormat::YUYV, 641, 479, 3, 2), {400, 300}, 0.01},
    };
    RegionPreviewRenderer renderer;
    PreviewRenderer wholeFrame;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.frame);
        const RegionPreviewImage preview = renderer.render(*c.frame, PreviewView{1.0, false, 0, c.surface});
        // The whole-frame renderer draws at the preview's own image size, so the two images
        // compare pixel for pixel.
        const PixelSize size = preview.shows.imageSize;
        // At 1× the region must be the entire frame, whatever the surface.
        EXPECT_EQ(preview.shows.region, (PixelRect{0, 0, c.frame->width, c.frame->height}));
        EXPECT_LT(meanDifference(preview.image, wholeFrame.render(*c.frame, size.width, size.height)),
                  c.tolerance);
    }
}

TEST(RegionPreviewRenderer, BadFramesGiveNoImage)
{
    constexpr int width = 640, height = 480;
    const std::vector<std::uint8_t> picture = detailPicture(width, height);
    // 4:2:2 at quality 90 gives a realistic good frame, and every broken case below is derived
    // from it.
    const std::vector<std::uint8_t> good = encodeJpeg(picture, width, height, TJSAMP_422, 90);
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<std::uint8_t> scrambled = good;
    // XOR every seventh byte from a third of the way in, stopping two bytes short so the end
    // marker stays intact.
    for (std::size_t i = good.size() / 3; i < good.size() - 2; i += 7)
        scrambled[i] ^= 0x5A;
    std::vector<std::uint8_t> garbage(5000, 0x37);
    // Start and end markers wrap filler bytes, so the data looks like a JPEG at both ends.
    garbage[0] = 0xFF, garbage[1] = 0xD8, garbage[4998] = 0xFF, garbage[4999] = 0xD9;
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 200);
    // The first 200 bytes are closed off with an end marker.
    headerOnly.push_back(0xFF), headerOnly.push_back(0xD9);
    CameraFrame shortI420 = frameOf(PixelFormat::I420, picture, width, height);
    shortI420.data.pop_back();
    CameraFrame shortYuyv = frameOf(PixelFormat::YUYV, picture, width, height);
    shortYuyv.data.pop_back();
    CameraFrame narrowStride = frameOf(PixelFormat::NV12, picture, width, height);
    // A stride below the width makes each NV12 row too short for the frame's pixels.
    narrowStride.bytesPerLine = width - 2;

    // The lambda always claims 640 × 480. Smaller real frames, 8000 × 8000 headers and progressive
    // scans therefore all disagree with what the frame says or how it must be decoded.
    auto mjpeg = [](std::vector<std::uint8_t> data) {
        return CameraFrame{PixelFormat::MJPEG, width, height, 0, 0, 0, data};
    };
    const std::pair<const char *, CameraFrame> cases[] = {
        {"empty", mjpeg({})},
        {"two bytes", mjpeg({0xFF, 0xD8})},
        {"truncated", mjpeg(truncated)},
        {"scrambled", mjpeg(scrambled)},
        {"garbage", mjpeg(garbage)},
        {"header only", mjpeg(headerOnly)},
        {"claims 8000 x 8000", mjpeg(claimingSize(good, 8000, 8000))},
        {"a smaller real frame", mjpeg(encodeJpeg(detailPicture(320, 240), 320, 240, TJSAMP_422, 90))},
        {"progressive", mjpeg(encodeJpeg(picture, width, height, TJSAMP_422, 90, TJFLAG_PROGRESSIVE))},
        {"I420 a byte short", shortI420},
        {"YUYV a byte short", shortYuyv},
        {"NV12 rows narrower than the frame", narrowStride},
    };
    RegionPreviewRenderer renderer;
    for (const auto &[name, frame] : cases) {
        // Each bad frame is tried both at 1× and zoomed.
        for (double zoom : {1.0, 3.0}) {
            SCOPED_TRACE(::testing::Message() << name << " zoom " << zoom);
            const RegionPreviewImage preview =
                renderer.render(frame, PreviewView{zoom, false, 0, windowSurface});
            EXPECT_TRUE(preview.image.isNull());
            // The shown region is cleared as well, so nothing refers to a picture that was never
            // made.
            EXPECT_EQ(preview.shows.region, PixelRect{});
        }
    }
    // The renderer is still good for the next frame, and the standard Huffman tables stand in
    // for missing ones.
    const QImage image = renderer.render(mjpeg(good), PreviewView{3.0, false, 0, windowSurface}).image;
    // This render comes after every failure above, so it proves the renderer was left usable.
    ASSERT_FALSE(image.isNull());
    // Stripping the DHT segments must leave the decoded image byte-identical.
    EXPECT_EQ(
        renderer.render(mjpeg(withoutHuffmanTables(good)), PreviewView{3.0, false, 0, windowSurface}).image,
        image);
}

TEST(RegionPreviewRenderer, NeverDrawsIntoAnImageSomeoneStillHolds)
{
    const CameraFramePtr first = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 1280, 720, 0, 1);
    const CameraFramePtr second = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 1280, 720, 0, 2);
    const PreviewView view{2.0, false, 0, windowSurface};
    RegionPreviewRenderer renderer;
    const QImage held = renderer.render(*first, view).image;
    // A deep copy, so later renders cannot change the snapshot through shared storage.
    const QImage heldCopy = held.copy();
    const QImage next = renderer.render(*second, view).image;
    // Had the second render drawn into held's storage, held would no longer equal its copy.
    EXPECT_EQ(held, heldCopy);
    EXPECT_NE(next, held);
    // Rendering the first frame again reproduces the same image, so the comparisons rest on
    // deterministic output.
    EXPECT_EQ(renderer.render(*first, view).image, heldCopy);
}

} // namespace
} // namespace tarnel
