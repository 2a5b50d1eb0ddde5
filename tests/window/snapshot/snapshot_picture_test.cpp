// The picture a snapshot saves: full resolution with the view applied, and the fallbacks when
// the camera frame is missing or unreadable.

#include "app/window/snapshot/photo_encoding.h"
#include "app/window/snapshot/snapshot_picture.h"
#include "platform/simulated/test_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tarnel
{
namespace
{

CameraFramePtr cameraFrame(int width, int height, PixelFormat format = PixelFormat::MJPEG)
{
    return encodeTestPattern(format, width, height, 7, 0);
}

CameraFramePtr corruptFrame()
{
    auto frame = std::make_shared<CameraFrame>(*cameraFrame(640, 480));
    frame->data.resize(100);
    return frame;
}

// YUYV whose driver reports one byte per pixel (a camera declaring 8 bits per pixel): a row
// read at that stride would run past the frame.
CameraFramePtr shortStrideFrame()
{
    auto frame = std::make_shared<CameraFrame>(*cameraFrame(640, 480, PixelFormat::YUYV));
    frame->bytesPerLine = 640;
    frame->data.resize(640 * 480);
    return frame;
}

QImage previewImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return image;
}

QSize sizeOf(const SnapshotPicture &picture)
{
    return picture.isNull() ? QSize() : QSize(picture.width(), picture.height());
}

// Mean absolute difference per channel between a picture and the pattern it was made from.
double meanDifference(const std::vector<std::uint8_t> &rgb, const std::vector<std::uint8_t> &bgrx)
{
    double sum = 0;
    const std::size_t pixels = bgrx.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(rgb[i * 3 + c]) - int(bgrx[i * 4 + 2 - c]));
    return sum / double(pixels * 3);
}

TEST(SnapshotPicture, FullResolutionWithTheView)
{
    const CameraFramePtr frame = cameraFrame(1920, 1080);
    struct Case {
        MovieViewOptions view;
        QSize expected;
    } cases[] = {
        {{false, 0, 1.0}, {1920, 1080}},  {{false, 0, 1.01}, {1920, 1080}},
        {{false, 0, 2.0}, {1920, 1080}}, // the central 960 × 540, scaled back up
        {{false, 90, 1.0}, {1080, 1920}}, {{true, 270, 2.0}, {1080, 1920}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sizeOf(renderCameraFrameSnapshot(*frame, c.view)), c.expected)
            << c.view.zoomFactor << " " << c.view.rotationDegrees;

    // At 1.01 the picture is the frame itself, uncropped: the same pixels as at 1.0.
    const SnapshotPicture whole = renderCameraFrameSnapshot(*frame, {false, 0, 1.0});
    const SnapshotPicture nearlyWhole = renderCameraFrameSnapshot(*frame, {false, 0, 1.01});
    EXPECT_EQ(pictureToRgb24(whole), pictureToRgb24(nearlyWhole));
}

TEST(SnapshotPicture, ZoomTwoMagnifiesTheCentre)
{
    const CameraFramePtr frame = cameraFrame(1920, 1080);
    const std::vector<std::uint8_t> source =
        pictureToRgb24(renderCameraFrameSnapshot(*frame, {false, 0, 1.0}));
    const std::vector<std::uint8_t> zoomed =
        pictureToRgb24(renderCameraFrameSnapshot(*frame, {false, 0, 2.0}));
    // Output (x, y) shows source (480 + x / 2, 270 + y / 2): compare a few 2 × 2 block centres.
    double difference = 0;
    int samples = 0;
    for (int y = 101; y < 1080; y += 97)
        for (int x = 101; x < 1920; x += 89) {
            const std::size_t out = (std::size_t(y) * 1920 + x) * 3;
            const std::size_t in = (std::size_t(270 + y / 2) * 1920 + 480 + x / 2) * 3;
            for (int c = 0; c < 3; ++c)
                difference += std::abs(int(zoomed[out + c]) - int(source[in + c]));
            samples += 3;
        }
    EXPECT_LT(difference / samples, 6.0);
}

TEST(SnapshotPicture, RawAndJpegFramesGiveTheColoursOfThePattern)
{
    // Raw frames are limited-range Y'CbCr, JPEG frames full range: both must come out as the
    // pattern's own colours.
    const std::vector<std::uint8_t> pattern = drawTestPattern(640, 480, 7, 0);
    for (PixelFormat format : {PixelFormat::MJPEG, PixelFormat::YUYV, PixelFormat::NV12}) {
        const SnapshotPicture picture = renderCameraFrameSnapshot(*cameraFrame(640, 480, format), {});
        ASSERT_FALSE(picture.isNull()) << int(format);
        EXPECT_LT(meanDifference(pictureToRgb24(picture), pattern), 4.0) << int(format);
    }
}

TEST(SnapshotPicture, FallsBackToThePreviewAndRefusesAFrozenFrame)
{
    const QImage raw = previewImage(960, 540);
    const QImage processed = previewImage(540, 960);
    struct Case {
        const char *name;
        SnapshotSources sources;
        MovieViewOptions view;
        QSize expected; // invalid: no picture
    } cases[] = {
        {"camera frame", {false, cameraFrame(1280, 720), raw, processed}, {}, {1280, 720}},
        {"frozen reconnect frame", {true, cameraFrame(1280, 720), raw, processed}, {}, {}},
        {"unreadable camera frame", {false, corruptFrame(), raw, processed}, {false, 90, 2.0}, {540, 960}},
        {"stride shorter than a row", {false, shortStrideFrame(), raw, processed}, {}, {960, 540}},
        {"no camera frame", {false, nullptr, raw, processed}, {false, 0, 1.5}, {960, 540}},
        {"only the shown frame", {false, nullptr, QImage(), processed}, {true, 90, 3.0}, {540, 960}},
        {"nothing", {false, nullptr, QImage(), QImage()}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasSnapshotSource(c.sources), c.expected.isValid());
        EXPECT_EQ(sizeOf(renderSnapshot(c.sources, c.view)), c.expected);
    }
    // The shown frame already carries the view: it is saved unchanged.
    const SnapshotPicture shown = renderSnapshot({false, nullptr, QImage(), processed}, {true, 90, 3.0});
    EXPECT_EQ(shown.rgb.constBits(), processed.constBits());
}

} // namespace
} // namespace tarnel
