#include "app/camera/preview_renderer.h"
#include "app/camera/recording/recording_frame_decoder.h"
#include "platform/simulated/simulated_camera_system.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarnel
{
namespace
{

// The one decode the recorder and the preview share gives the same picture as the preview's
// own RGB path, for JPEG and for raw frames.
TEST(RecordingFrameDecoder, DecodedPictureMatchesThePreviewPath)
{
    for (PixelFormat format : {PixelFormat::MJPEG, PixelFormat::YUYV}) {
        SCOPED_TRACE(int(format));
        CameraFramePtr frame = SimulatedCameraSystem::makeFrame(format, 640, 480, 0, 7);
        ASSERT_TRUE(frame);
        RecordingFrameDecoder decoder;
        std::shared_ptr<I420Image> picture = decoder.decode(*frame);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 640);
        EXPECT_EQ(picture->height(), 480);

        I420PreviewRenderer fromPicture;
        QImage shared = fromPicture.render(*picture, hasFullRangeColor(format), 320, 240);
        PreviewRenderer own;
        QImage reference = own.render(*frame, 320, 240);
        ASSERT_FALSE(shared.isNull());
        ASSERT_FALSE(reference.isNull());
        ASSERT_EQ(shared.size(), reference.size());
        // Same colours within the rounding of two different scalers.
        long long difference = 0;
        for (int y = 0; y < 240; y += 7)
            for (int x = 0; x < 320; x += 7) {
                QRgb a = shared.pixel(x, y), b = reference.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b));
            }
        double samples = (240 / 7 + 1) * (320 / 7 + 1) * 3.0;
        // Mean error per channel: about 0.6 here, about 12 with the wrong colour range.
        EXPECT_LT(difference / samples, 3.0);
    }
}

TEST(RecordingFrameDecoder, BrokenFramesGiveNoPicture)
{
    CameraFramePtr good = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 320, 240, 0, 1);
    ASSERT_TRUE(good);
    auto truncated = std::make_shared<CameraFrame>(*good);
    truncated->data.resize(truncated->data.size() / 3);
    auto garbage = std::make_shared<CameraFrame>(*good);
    std::fill(garbage->data.begin(), garbage->data.end(), 0x5a);
    auto empty = std::make_shared<CameraFrame>(*good);
    empty->data.clear();
    CameraFramePtr raw = SimulatedCameraSystem::makeFrame(PixelFormat::YUYV, 320, 240, 0, 1);
    auto shortRaw = std::make_shared<CameraFrame>(*raw);
    shortRaw->data.resize(shortRaw->data.size() - 1);

    RecordingFrameDecoder decoder;
    EXPECT_FALSE(decoder.decode(*garbage));
    EXPECT_FALSE(decoder.decode(*empty));
    EXPECT_FALSE(decoder.decode(*shortRaw));
    // A truncated JPEG may decode in part or not at all, but never past its end (ASan).
    decoder.decode(*truncated);
    EXPECT_TRUE(decoder.decode(*good));
}

} // namespace
} // namespace tarnel
