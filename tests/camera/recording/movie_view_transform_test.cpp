#include "app/camera/recording/movie_view_transform.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarnel
{
namespace
{

using test::quadrantLuma;

TEST(ViewTransform, UntransformedOnlyWithoutRotationMirrorAndZoom)
{
    EXPECT_TRUE(isUntransformed({false, 0, 1.0}));
    EXPECT_TRUE(isUntransformed({false, 0, 1.01}));
    EXPECT_FALSE(isUntransformed({false, 0, 1.02}));
    EXPECT_FALSE(isUntransformed({true, 0, 1.0}));
    EXPECT_FALSE(isUntransformed({false, 180, 1.0}));
}

// Which input quadrant (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) lands in each
// output quadrant. Rotations turn counter-clockwise as seen on screen; mirror comes first.
TEST(ViewTransform, MirrorAndRotationMoveTheQuadrants)
{
    struct Case {
        bool mirror;
        int rotation;
        int fromQuadrant[4];
    } cases[] = {
        {false, 90, {1, 3, 0, 2}}, {false, 180, {3, 2, 1, 0}}, {false, 270, {2, 0, 3, 1}},
        {true, 0, {1, 0, 3, 2}},   {true, 90, {0, 2, 1, 3}},   {true, 180, {2, 3, 0, 1}},
        {true, 270, {3, 1, 2, 0}},
    };
    auto frame = test::makeQuadrantPicture(64, 32);
    for (const Case &c : cases) {
        MovieSize size = movieSizeForFrame(64, 32, c.rotation);
        I420Image out = transformForRecording(frame->view(), {c.mirror, c.rotation, 1.0}, size);
        ASSERT_EQ(out.width(), size.width);
        ASSERT_EQ(out.height(), size.height);
        for (int q = 0; q < 4; ++q) {
            int x = (q % 2) ? out.width() * 3 / 4 : out.width() / 4;
            int y = (q / 2) ? out.height() * 3 / 4 : out.height() / 4;
            EXPECT_EQ(out.y()[y * out.strideY() + x], quadrantLuma[c.fromQuadrant[q]])
                << "mirror " << c.mirror << " rotation " << c.rotation << " quadrant " << q;
        }
    }
}

TEST(ViewTransform, ZoomTwoRecordsTheCentreScaledToFullSize)
{
    // Luma tells the source column, chroma U four times the source chroma row.
    auto frame = test::makeRampPicture(128, 64);
    I420Image out = transformForRecording(frame->view(), {false, 0, 2.0}, {128, 64});
    ASSERT_EQ(out.width(), 128);
    ASSERT_EQ(out.height(), 64);
    // Crop x = 32..95, y = 16..47: output column c shows source column 32 + c / 2.
    for (int c : {0, 20, 64, 100, 126})
        EXPECT_NEAR(out.y()[10 * out.strideY() + c], 32 + c / 2.0, 1.5) << "column " << c;
    // Chroma rows 8..23 of the source fill the 32 chroma rows of the output.
    for (int r : {0, 10, 30})
        EXPECT_NEAR(out.u()[r * out.strideUV() + 5], 4 * (8 + r / 2.0), 6.0) << "chroma row " << r;
}

TEST(ViewTransform, TurnAfterTheSizeWasFixedIsFittedBetweenBlackBars)
{
    auto frame = test::makeQuadrantPicture(64, 32);
    // The movie started unrotated (64 x 32); now a quarter turn makes the picture 32 x 64.
    I420Image out = transformForRecording(frame->view(), {false, 90, 1.0}, {64, 32});
    ASSERT_EQ(out.width(), 64);
    ASSERT_EQ(out.height(), 32);
    EXPECT_EQ(out.y()[16 * out.strideY() + 2], 0);  // left bar
    EXPECT_EQ(out.y()[16 * out.strideY() + 61], 0); // right bar
    // The picture is 16 x 32 in the middle; its top-left quadrant came from the top-right one.
    EXPECT_EQ(out.y()[8 * out.strideY() + 27], quadrantLuma[1]);
    EXPECT_EQ(out.y()[24 * out.strideY() + 36], quadrantLuma[2]);
}

// The recorder reuses its output and scratch pictures between frames: whatever an earlier
// view left in them (another zoom, bars, a turn), each frame comes out as a fresh transform does.
TEST(ViewTransform, ReusedPicturesGiveTheSameFrameAsFreshOnes)
{
    auto frame = test::makeRampPicture(64, 32);
    const MovieSize size{64, 32};
    const MovieViewOptions views[] = {{false, 90, 1.0}, {true, 0, 2.0},    {false, 0, 1.0},
                                      {true, 270, 1.5}, {false, 180, 1.0}, {false, 90, 3.0}};
    I420Image scratch;
    I420Image out(size.width, size.height);
    for (const MovieViewOptions &view : views) {
        SCOPED_TRACE(::testing::Message()
                     << view.horizontalMirror << " " << view.rotationDegrees << " " << view.zoomFactor);
        transformForRecording(frame->view(), view, size, scratch, out);
        const I420Image fresh = transformForRecording(frame->view(), view, size);
        const std::size_t bytes = std::size_t(fresh.v() - fresh.y()) + std::size_t(fresh.strideUV()) * 16;
        EXPECT_EQ(0, std::memcmp(out.y(), fresh.y(), bytes));
    }
}

} // namespace
} // namespace tarnel
