/*
 * Plans a preview image: takes the zoom crop of the frame, caps its output at the surface (sides
 * swapped for a quarter turn), picks the smallest DCT scale whose scaled region still covers that
 * output, maps the region into the scaled decode's pixels, and keeps the decode's own size when it
 * is within the slack. imageRectFor later maps a wanted frame rectangle into an existing image's
 * pixels.
 */
#include "app/camera/preview_region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarnel
{
namespace
{

// Floor of value × n / 8, for start edges; the 64-bit product cannot overflow before the division.
int scaledDown(std::int64_t value, int dctScale)
{
    return int(value * dctScale / dctScaleDenominator);
}

// Ceiling of value × n / 8, for end edges and the scaled frame, as libjpeg sizes it. Example: a
// 1081-pixel side at n = 4 gives 541.
int scaledUp(std::int64_t value, int dctScale)
{
    return int((value * dctScale + dctScaleDenominator - 1) / dctScaleDenominator);
}

bool withinSlack(int decoded, int asked)
{
    // decoded ≤ asked × 17 / 16 in integers. Example: 960 × 16 = 15360 ≤ 908 × 17 = 15436, so 960
    // is kept.
    return std::int64_t(decoded) * 16 <= std::int64_t(asked) * (16 + dctSizeSlackSixteenths);
}

bool isEmpty(const PixelRect &rect)
{
    return rect.width <= 0 || rect.height <= 0;
}

} // namespace

PixelRect dctScaledRegion(PixelSize frame, const PixelRect &region, int dctScale)
{
    const int scaledWidth = scaledUp(frame.width, dctScale);
    const int scaledHeight = scaledUp(frame.height, dctScale);
    // Start edges round down and end edges up, so the scaled rectangle covers every pixel of the
    // region; the clamps keep it inside the scaled frame and its sides never negative. Example: x
    // 100, width 200 at n = 4 gives x 50, width 100.
    const int x0 = std::clamp(scaledDown(region.x, dctScale), 0, scaledWidth);
    const int y0 = std::clamp(scaledDown(region.y, dctScale), 0, scaledHeight);
    const int x1 = std::clamp(scaledUp(std::int64_t(region.x) + region.width, dctScale), x0, scaledWidth);
    const int y1 = std::clamp(scaledUp(std::int64_t(region.y) + region.height, dctScale), y0, scaledHeight);
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

int smallestDctScale(PixelSize frame, const PixelRect &region, PixelSize output)
{
    // The first n from 1 to 7 that fits wins; 8, the full-size decode, is returned unchecked.
    for (int n = 1; n < dctScaleDenominator; ++n) {
        const PixelRect scaled = dctScaledRegion(frame, region, n);
        if (scaled.width >= output.width && scaled.height >= output.height)
            return n;
    }
    return dctScaleDenominator;
}

PreviewRegionPlan planPreviewRegion(PixelSize frame, const PreviewView &view)
{
    if (frame.width <= 0 || frame.height <= 0)
        return {};
    PreviewRegionPlan plan;
    plan.region = zoomCropRect(frame.width, frame.height, view.zoomFactor);
    const bool laidOut = view.surface.width > 0 && view.surface.height > 0;
    // The surface in the frame's orientation: a quarter turn shows frame rows as columns.
    const PixelSize bound = !laidOut ? PixelSize{maxPreviewPixelWidth, maxPreviewPixelHeight}
                            : isQuarterTurn(view.rotationDegrees)
                                ? PixelSize{view.surface.height, view.surface.width}
                                : view.surface;
    plan.output = previewCapSize(plan.region.width, plan.region.height, bound.width, bound.height);
    plan.dctScale = smallestDctScale(frame, plan.region, plan.output);
    plan.dctRegion = dctScaledRegion(frame, plan.region, plan.dctScale);
    // Both sides must be within the slack; otherwise the output keeps its capped size and the
    // decode is resampled to it.
    if (withinSlack(plan.dctRegion.width, plan.output.width) &&
        withinSlack(plan.dctRegion.height, plan.output.height))
        plan.output = PixelSize{plan.dctRegion.width, plan.dctRegion.height};
    return plan;
}

PixelRect imageRectFor(const RegionPreview &preview, const PixelRect &wanted)
{
    if (isEmpty(preview.region) || isEmpty(wanted) || preview.imageSize.width <= 0 ||
        preview.imageSize.height <= 0)
        return {};
    const double sx = double(preview.imageSize.width) / preview.region.width;
    // Image pixels per frame pixel on each axis.
    const double sy = double(preview.imageSize.height) / preview.region.height;
    // A hair of slack so that exact multiples do not round outward by a whole pixel.
    constexpr double slack = 1e-9;
    const int x0 = std::max(0, int(std::floor((wanted.x - preview.region.x) * sx + slack)));
    const int y0 = std::max(0, int(std::floor((wanted.y - preview.region.y) * sy + slack)));
    const int x1 = std::min(preview.imageSize.width,
                            int(std::ceil((wanted.x + wanted.width - preview.region.x) * sx - slack)));
    const int y1 = std::min(preview.imageSize.height,
                            int(std::ceil((wanted.y + wanted.height - preview.region.y) * sy - slack)));
    // Nonpositive when wanted lies wholly outside the region.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace tarnel
