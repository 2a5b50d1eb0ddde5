// Which part of a frame the preview shows and at how many pixels: the zoom region at the
// surface's device pixels (sides swapped by a quarter turn), never above the region's own
// pixels, decoded at the smallest DCT scale that still gives them; a decode within 1/16 per
// side above that is delivered at its own size.

#include "app/camera/preview_region.h"

#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

// The default main window's preview area, and a fullscreen 1080p screen.
constexpr PixelSize windowSurface{908, 756};
constexpr PixelSize fullscreen{1920, 1080};

TEST(PreviewRegion, PlansTheZoomRegionAtTheSurfacesPixels)
{
    struct Case {
        const char *name;
        PixelSize frame;
        double zoom;
        int rotation;
        PixelSize surface;
        PixelRect region;
        PixelSize output;
        int dctScale;
    };
    // clang-format off
    const Case cases[] = {
        {"4K at 1x in the window: the 1/4 decode is within the slack",
            {3840, 2160}, 1.0, 0, windowSurface, {0, 0, 3840, 2160}, {960, 540}, 2},
        {"4K at 5x: the sensor's own pixels",
            {3840, 2160}, 5.0, 0, windowSurface, {1536, 864, 768, 432}, {768, 432}, 8},
        {"4K at 1x fullscreen", {3840, 2160}, 1.0, 0, fullscreen, {0, 0, 3840, 2160}, {1920, 1080}, 4},
        {"4K at 5x fullscreen", {3840, 2160}, 5.0, 0, fullscreen, {1536, 864, 768, 432}, {768, 432}, 8},
        {"1080p at 2x", {1920, 1080}, 2.0, 0, windowSurface, {480, 270, 960, 540}, {960, 540}, 8},
        {"1080p on a high-DPI window", {1920, 1080}, 1.0, 0, {1816, 1512}, {0, 0, 1920, 1080}, {1920, 1080}, 8},
        {"a quarter turn: the surface's width bounds the frame's height; beyond the slack",
            {3840, 2160}, 1.0, 90, windowSurface, {0, 0, 3840, 2160}, {756, 425}, 2},
        {"270 on a portrait screen", {3840, 2160}, 1.0, 270, {1080, 1920}, {0, 0, 3840, 2160}, {1920, 1080}, 4},
        {"180 keeps the sides", {3840, 2160}, 1.0, 180, {1080, 1920}, {0, 0, 3840, 2160}, {1080, 607}, 3},
        {"below the crop threshold: the whole frame",
            {1920, 1080}, 1.005, 0, windowSurface, {0, 0, 1920, 1080}, {960, 540}, 4},
        {"not laid out yet: the classic 960 x 540", {1920, 1080}, 1.0, 0, {0, 0}, {0, 0, 1920, 1080}, {960, 540}, 4},
        {"a small camera is never enlarged", {640, 480}, 1.0, 0, fullscreen, {0, 0, 640, 480}, {640, 480}, 8},
        {"odd sizes, beyond the slack", {641, 479}, 1.2, 0, {300, 300}, {53, 39, 535, 401}, {300, 224}, 5},
        {"odd sizes turned, within the slack",
            {641, 479}, 1.2, 90, {300, 200}, {53, 39, 535, 401}, {202, 151}, 3},
        {"one pixel wide", {1, 1080}, 5.0, 0, windowSurface, {0, 432, 1, 216}, {1, 216}, 8},
        {"an empty frame", {0, 480}, 1.0, 0, windowSurface, {}, {}, 8},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool mirror : {false, true}) {
            const PreviewRegionPlan plan =
                planPreviewRegion(c.frame, PreviewView{c.zoom, mirror, c.rotation, c.surface});
            EXPECT_EQ(plan.region, c.region);
            EXPECT_EQ(plan.output, c.output);
            if (c.frame.width <= 0)
                continue;
            EXPECT_EQ(plan.dctScale, c.dctScale);
            EXPECT_EQ(plan.dctRegion, dctScaledRegion(c.frame, plan.region, plan.dctScale));
            // The zoom region of the view geometry, the one snapshots and recordings use.
            EXPECT_EQ(plan.region, zoomCropRect(c.frame.width, c.frame.height, c.zoom));
        }
    }
}

TEST(PreviewRegion, TheScaledRegionCoversTheRegionWithinOneScaledPixel)
{
    const PixelSize frame{641, 479};
    const PixelRect regions[] = {{0, 0, 641, 479}, {53, 39, 535, 401}, {1, 1, 1, 1}, {640, 478, 1, 1}};
    for (const PixelRect &region : regions) {
        for (int n = 1; n <= dctScaleDenominator; ++n) {
            SCOPED_TRACE(testing::Message() << region.x << "," << region.y << " n=" << n);
            const PixelRect scaled = dctScaledRegion(frame, region, n);
            // libjpeg's scaled picture is ceil(side × n / 8) pixels.
            const int scaledWidth = (frame.width * n + 7) / 8, scaledHeight = (frame.height * n + 7) / 8;
            ASSERT_GT(scaled.width, 0);
            ASSERT_GT(scaled.height, 0);
            EXPECT_LE(scaled.x + scaled.width, scaledWidth);
            EXPECT_LE(scaled.y + scaled.height, scaledHeight);
            // Starts at or before the region, ends at or after it, and no more than a pixel out.
            EXPECT_LE(scaled.x * 8, region.x * n);
            EXPECT_GT((scaled.x + 1) * 8, region.x * n);
            EXPECT_LE(scaled.y * 8, region.y * n);
            EXPECT_GT((scaled.y + 1) * 8, region.y * n);
            const int right = region.x + region.width, bottom = region.y + region.height;
            EXPECT_TRUE((scaled.x + scaled.width) * 8 >= right * n || scaled.x + scaled.width == scaledWidth);
            EXPECT_LT((scaled.x + scaled.width - 1) * 8, right * n);
            EXPECT_TRUE((scaled.y + scaled.height) * 8 >= bottom * n ||
                        scaled.y + scaled.height == scaledHeight);
            EXPECT_LT((scaled.y + scaled.height - 1) * 8, bottom * n);
        }
    }
    EXPECT_EQ(dctScaledRegion(frame, regions[0], 8), regions[0]);
}

TEST(PreviewRegion, ImageRectForAFrameRegion)
{
    struct Case {
        const char *name;
        RegionPreview preview;
        PixelRect wanted;
        PixelRect expected;
    };
    const RegionPreview whole{{0, 0, 3840, 2160}, {3840, 2160}, {960, 540}};
    const RegionPreview zoomed{{1536, 864, 768, 432}, {3840, 2160}, {768, 432}};
    const Case cases[] = {
        {"the same region", zoomed, {1536, 864, 768, 432}, {0, 0, 768, 432}},
        {"zoomed in since", whole, {960, 540, 1920, 1080}, {240, 135, 480, 270}},
        {"zoomed in, between image pixels", whole, {961, 541, 1918, 1078}, {240, 135, 480, 270}},
        {"zoomed out since: what the image has", zoomed, {0, 0, 3840, 2160}, {0, 0, 768, 432}},
        {"beside the image", zoomed, {0, 0, 100, 100}, {}},
        {"an empty preview", RegionPreview{}, {0, 0, 10, 10}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageRectFor(c.preview, c.wanted), c.expected);
    }
}

} // namespace
} // namespace tarnel
