// One view geometry for the preview, the recorder and snapshots: its rules, and a table that
// runs the same views through all three image paths and finds the same picture in each.

#include "app/camera/recording/movie_view_transform.h"
#include "app/camera/view_geometry.h"
#include "app/window/snapshot/snapshot_picture.h"
#include "app/window/view/view_transform.h"

#include <gtest/gtest.h>
#include <libyuv/convert_from_argb.h>

#include <cmath>

namespace tarnel
{
namespace
{

TEST(ViewGeometry, ZoomCropIsCentredAndRoundedOutward)
{
    // The crop is centred, then rounded outward to whole pixels. For 1280 × 720 at 1.5 the width
    // is 853.33 and starts at 213.33. Flooring the left edge gives 213 and ceiling the right edge,
    // 1066.67, gives 1067, so the width is 854. Zoom values of 1 or below, NaN, and an empty frame
    // give no crop.
    struct Case {
        int w, h;
        double zoom;
        PixelRect expected;
    } cases[] = {
        {960, 540, 1.0, {0, 0, 960, 540}},
        {960, 540, 1.01, {0, 0, 960, 540}}, // within 1 % of 1.0: the whole frame
        {1920, 1080, 1.005, {0, 0, 1920, 1080}},
        {960, 540, 1.2, {80, 45, 800, 450}}, // one slider step: the central 1/1.2
        {1920, 1080, 2.0, {480, 270, 960, 540}},
        {960, 540, 5.0, {384, 216, 192, 108}},
        {1280, 720, 1.5, {213, 120, 854, 480}}, // 853.3 wide from x = 213.3
        {101, 51, 1.4, {14, 7, 73, 37}},        // 72.14 × 36.43 at 14.43, 7.29
        {100, 100, 3.0, {33, 33, 34, 34}},
        {3, 3, 5.0, {1, 1, 1, 1}},         // never below one pixel
        {4, 2, 1000.0, {1, 0, 2, 2}},      // one pixel, widened to whole pixels
        {640, 480, 0.5, {0, 0, 640, 480}}, // below 1: no crop
        {640, 480, std::nan(""), {0, 0, 640, 480}},
        {0, 0, 2.0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zoomCropRect(c.w, c.h, c.zoom), c.expected) << c.w << "x" << c.h << " zoom " << c.zoom;
}

TEST(ViewGeometry, PreviewCapKeepsTheAspectAndLandsOnTheLimit)
{
    // The size is fitted inside 960 × 540 with the aspect kept, and only ever shrunk. For 1000 ×
    // 540 the factor is 0.96, giving 960 × 518.4, which becomes 518. For 2592 × 1944 it is 540 /
    // 1944, giving 720 × 540. A side never drops below one pixel.
    struct Case {
        int w, h;
        PixelSize expected;
    } cases[] = {
        {1920, 1080, {960, 540}}, {3840, 2160, {960, 540}}, {640, 480, {640, 480}}, {960, 540, {960, 540}},
        {1000, 540, {960, 518}},  {960, 541, {958, 540}},   {961, 540, {960, 539}}, {5000, 1, {960, 1}},
        {1, 5000, {1, 540}},      {2592, 1944, {720, 540}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(previewCapSize(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(ViewGeometry, QuarterTurnsSwapTheSidesAndMirrorReadsBottomUp)
{
    // A quarter turn either way swaps the sides, and a half turn keeps them.
    EXPECT_EQ(rotatedSize(1920, 1080, 90), (PixelSize{1080, 1920}));
    EXPECT_EQ(rotatedSize(1920, 1080, -90), (PixelSize{1080, 1920}));
    EXPECT_EQ(rotatedSize(1920, 1080, 180), (PixelSize{1920, 1080}));
    // Without a mirror the clockwise turn is (360 − degrees) mod 360. With a mirror the rows are
    // read bottom up and 180 is added, so 90 becomes 90 and 0 becomes 180. Angles that are not
    // quarter turns, such as 45, give no turn.
    struct Case {
        bool mirror;
        int degrees;
        int clockwise;
    } cases[] = {{false, 0, 0},  {false, 90, 270}, {false, 180, 180}, {false, 270, 90}, {true, 0, 180},
                 {true, 90, 90}, {true, 180, 0},   {true, 270, 270},  {false, 45, 0}};
    for (const Case &c : cases) {
        const ViewTurn turn = viewTurnFor(c.mirror, c.degrees);
        EXPECT_EQ(turn.clockwiseDegrees, c.clockwise) << c.mirror << " " << c.degrees;
        EXPECT_EQ(turn.readBottomUp, c.mirror);
    }
}

// A gray picture of 8 × 6 cells with distinct levels, so a position tells its source cell.
constexpr int cellColumns = 8, cellRows = 6;
// Levels run from 20 to 208, four apart, so the ±2 tolerance used below can never confuse two
// neighbouring cells.
int cellLevel(int column, int row)
{
    return 20 + 4 * (row * cellColumns + column);
}

QImage cellPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division maps each pixel to its cell. For example x = 640 of 1280 gives
            // column 4.
            const int level = cellLevel(x * cellColumns / width, y * cellRows / height);
            image.setPixel(x, y, qRgb(level, level, level));
        }
    return image;
}

std::shared_ptr<I420Image> toI420(const QImage &image)
{
    auto out = std::make_shared<I420Image>(image.width(), image.height());
    // J420 is the full-range conversion, so a gray level keeps its value in Y and can be compared
    // with the cell levels directly.
    libyuv::ARGBToJ420(image.constBits(), int(image.bytesPerLine()), out->y(), out->strideY(), out->u(),
                       out->strideUV(), out->v(), out->strideUV(), image.width(), image.height());
    return out;
}

// Where the point at fractions (fx, fy) of a view's output comes from in a w × h source,
// by the geometry alone: undo the turn, then the crop. None near a cell edge, where scaling
// blends neighbours.
std::optional<int> expectedLevel(double fx, double fy, int w, int h, double zoom, bool mirror, int degrees)
{
    // Output → upright (before mirror and counter-clockwise rotation).
    double ux = fx, uy = fy;
    // The rotation is inverted. At 90, output point (fx, fy) comes from upright point (1 − fy,
    // fx), and at 270 from (fy, 1 − fx).
    switch (degrees) {
    case 90:
        ux = 1 - fy;
        uy = fx;
        break;
    case 180:
        ux = 1 - fx;
        uy = 1 - fy;
        break;
    case 270:
        ux = fy;
        uy = 1 - fx;
        break;
    default:
        break;
    }
    // The mirror is undone after the turn, because it was applied before the turn on the way out.
    if (mirror)
        ux = 1 - ux;
    const PixelRect crop = zoomCropRect(w, h, zoom);
    // The point is placed within the crop in source pixels, then converted to fractional cell
    // coordinates.
    const double sx = crop.x + ux * crop.width, sy = crop.y + uy * crop.height;
    const double cx = sx * cellColumns / w, cy = sy * cellRows / h;
    // Points within 6 % of a cell edge are skipped, because scaling blends neighbouring cells
    // there.
    const double margin = 0.06;
    if (cx - std::floor(cx) < margin || std::ceil(cx) - cx < margin || cy - std::floor(cy) < margin ||
        std::ceil(cy) - cy < margin)
        return std::nullopt;
    return cellLevel(int(cx), int(cy));
}

int grayAt(const QImage &image, double fx, double fy)
{
    // The coordinate is clamped so that a fraction near 1 still names the last pixel.
    return qRed(image.pixel(std::min(int(fx * image.width()), image.width() - 1),
                            std::min(int(fy * image.height()), image.height() - 1)));
}

int lumaAt(const I420Image &image, double fx, double fy)
{
    const int x = std::min(int(fx * image.width()), image.width() - 1);
    const int y = std::min(int(fy * image.height()), image.height() - 1);
    // Luma is read straight from the Y plane, using its stride rather than its width.
    return image.y()[y * image.strideY() + x];
}

TEST(ViewGeometry, PreviewRecordingAndSnapshotShowTheSameView)
{
    const int w = 1280, h = 720;
    const QImage frame = cellPicture(w, h);
    const std::shared_ptr<I420Image> picture = toI420(frame);
    for (double zoom : {1.0, 1.4, 2.0, 3.0}) {
        for (bool mirror : {false, true}) {
            for (int degrees : {0, 90, 180, 270}) {
                SCOPED_TRACE(testing::Message()
                             << "zoom " << zoom << " mirror " << mirror << " rotation " << degrees);
                const MovieViewOptions view{mirror, degrees, zoom};
                PreviewImagePipeline preview;
                // The same view goes through the preview, the recorder and the snapshot, and each
                // result is then sampled at the same fractions.
                const QImage shown = preview.process(frame, zoom, mirror, degrees);
                const I420Image recorded =
                    transformForRecording(picture->view(), view, movieSizeForFrame(w, h, degrees));
                const SnapshotPicture saved = renderPreviewFrameSnapshot(frame, view);

                // The preview is the crop capped to the preview limit and then turned. The
                // recording and the snapshot keep the full frame, turned.
                const PixelRect crop = zoomCropRect(w, h, zoom);
                const PixelSize capped = previewCapSize(crop.width, crop.height);
                const PixelSize shownSize = rotatedSize(capped.width, capped.height, degrees);
                EXPECT_EQ(shown.size(), QSize(shownSize.width, shownSize.height));
                const PixelSize fullSize = rotatedSize(w, h, degrees);
                EXPECT_EQ(recorded.width(), fullSize.width);
                EXPECT_EQ(saved.rgb.size(), QSize(fullSize.width, fullSize.height));

                int compared = 0;
                for (int i = 1; i < 16; ++i) {
                    for (int j = 1; j < 16; ++j) {
                        // Samples fall on a 15 × 15 grid offset by 0.01, which keeps them off the
                        // exact sixteenths.
                        const double fx = i / 16.0 + 0.01, fy = j / 16.0 + 0.01;
                        const std::optional<int> expected =
                            expectedLevel(fx, fy, w, h, zoom, mirror, degrees);
                        if (!expected)
                            continue;
                        ++compared;
                        ASSERT_NEAR(grayAt(shown, fx, fy), *expected, 2) << fx << "," << fy << " preview";
                        ASSERT_NEAR(lumaAt(recorded, fx, fy), *expected, 2)
                            << fx << "," << fy << " recording";
                        ASSERT_NEAR(grayAt(saved.rgb, fx, fy), *expected, 2)
                            << fx << "," << fy << " snapshot";
                    }
                }
                // More than 60 of the 225 points must land away from cell edges, so the comparison
                // cannot pass with almost nothing checked.
                EXPECT_GT(compared, 60);
            }
        }
    }
}

} // namespace
} // namespace tarnel
