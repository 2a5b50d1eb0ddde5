// The display path's image rules: zoom crop, size cap, mirror and rotation.

#include "app/window/view/view_transform.h"

#include "tests/support/numbered_image.h"

#include <QTransform>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

using test::numberedImage;

// The view as a user sees it: mirrored left-right, then turned counter-clockwise on screen.
QImage referenceTransform(const QImage &image, bool mirror, int degrees)
{
    // mirrored(true, false) flips left to right. QTransform::rotate turns clockwise on screen,
    // because y points down, so -degrees gives the counter-clockwise turn.
    QImage out = mirror ? image.mirrored(true, false) : image;
    if (degrees != 0)
        out = out.transformed(QTransform().rotate(-degrees), Qt::FastTransformation);
    // The reference is converted so that it compares with pipeline output, which these tests
    // expect as RGB32.
    return out.convertToFormat(QImage::Format_RGB32);
}

TEST(ZoomCrop, SharesTheFramePixelsAndShowsTheCentre)
{
    const QImage frame = numberedImage(200, 100);
    PreviewImagePipeline pipeline;
    const QImage cropped = pipeline.cropForZoom(frame, 2.0);
    ASSERT_EQ(cropped.size(), QSize(100, 50));
    // A factor of 2 keeps the centre 100 × 50 of a 200 × 100 frame, starting at column (200-100)/2
    // = 50 and row (100-50)/2 = 25. At 4 bytes a pixel, matching constBits proves the crop shares
    // the frame's memory.
    EXPECT_EQ(cropped.constBits(), frame.constBits() + 25 * frame.bytesPerLine() + 50 * 4); // no copy
    EXPECT_EQ(cropped.pixel(0, 0), frame.pixel(50, 25));
    EXPECT_EQ(cropped.pixel(99, 49), frame.pixel(149, 74));
    // A factor of 1.0 hands back the frame itself.
    EXPECT_EQ(pipeline.cropForZoom(frame, 1.0).constBits(), frame.constBits());
}

TEST(ViewTransform, MatchesMirrorThenCounterClockwiseTurn)
{
    const QImage image = numberedImage(7, 4);
    PreviewImagePipeline pipeline;
    for (bool mirror : {false, true}) {
        for (int degrees : {0, 90, 180, 270}) {
            SCOPED_TRACE(testing::Message() << "mirror " << mirror << " rotation " << degrees);
            const QImage out = pipeline.applyViewTransform(image, mirror, degrees);
            EXPECT_EQ(out, referenceTransform(image, mirror, degrees));
        }
    }
}

TEST(ViewTransform, MirrorPlusHalfTurnIsAVerticalFlip)
{
    const QImage image = numberedImage(9, 5);
    PreviewImagePipeline pipeline;
    // A horizontal mirror followed by a half turn leaves only a top-to-bottom flip.
    EXPECT_EQ(pipeline.applyViewTransform(image, true, 180), image.mirrored(false, true));
}

TEST(ViewTransform, QuarterTurnSwapsTheSides)
{
    PreviewImagePipeline pipeline;
    // At zoom 1 the 1920 × 1080 frame is capped to 960 × 540, and the quarter turn makes it 540 ×
    // 960. A 640 × 480 frame is under the cap and keeps its size.
    const QImage out = pipeline.process(numberedImage(1920, 1080), 1.0, false, 90);
    EXPECT_EQ(out.size(), QSize(540, 960));
    EXPECT_EQ(pipeline.process(numberedImage(640, 480), 1.0, false, 0).size(), QSize(640, 480));
}

TEST(ViewTransform, NothingToDoReturnsTheSameImage)
{
    const QImage image = numberedImage(8, 8);
    PreviewImagePipeline pipeline;
    EXPECT_EQ(pipeline.applyViewTransform(image, false, 0).constBits(), image.constBits());
    // 45 is not a quarter turn, and the image comes back untouched, just as for 0.
    EXPECT_EQ(pipeline.applyViewTransform(image, false, 45).constBits(), image.constBits());
}

TEST(DisplayPath, CropsBeforeCappingAndTransforming)
{
    // A 4K frame zoomed 2× is a 1920 × 1080 crop, capped to 960 × 540 by nearest neighbour,
    // then turned: every turn and mirror of it matches the reference.
    const QImage frame = numberedImage(3840, 2160);
    PreviewImagePipeline pipeline;
    const QImage plain = pipeline.process(frame, 2.0, false, 0);
    ASSERT_EQ(plain.size(), QSize(960, 540));
    // Nearest neighbour, sampled at the centre of each 2 × 2 block: every second pixel, unblended.
    EXPECT_EQ(plain.pixel(0, 0), frame.pixel(961, 541));
    EXPECT_EQ(plain.pixel(1, 1), frame.pixel(963, 543));
    EXPECT_EQ(plain.pixel(959, 539), frame.pixel(2879, 1619));

    for (bool mirror : {false, true}) {
        for (int degrees : {90, 180, 270}) {
            const QImage turned = pipeline.process(frame, 2.0, mirror, degrees);
            // Every turn equals the reference applied to the already cropped and capped image, so
            // the crop and the cap come before the transform.
            EXPECT_EQ(turned, referenceTransform(plain, mirror, degrees)) << mirror << " " << degrees;
        }
    }
}

TEST(DisplayPath, ReadsUnusualPixelFormats)
{
    // RGB888 uses 3 bytes a pixel, unlike the 4 of the other tests' images.
    QImage rgb888 = numberedImage(20, 10).convertToFormat(QImage::Format_RGB888);
    PreviewImagePipeline pipeline;
    const QImage out = pipeline.process(rgb888, 1.0, true, 0);
    EXPECT_EQ(out, referenceTransform(rgb888.convertToFormat(QImage::Format_RGB32), true, 0));
}

} // namespace
} // namespace tarnel
