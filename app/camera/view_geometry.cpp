/*
 * Whole-pixel view geometry: the centred zoom crop, the capped preview size, and mirror plus turn
 * folded into one clockwise turn with an optional bottom-up read. Angles pass through
 * normalizedDegrees, so negative or over-360 values act like their equivalents.
 */
#include "app/camera/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace tarnel
{
namespace
{

int normalizedDegrees(int degrees)
{
    // C++ % keeps the dividend's sign; adding 360 and taking % again lands any int in 0..359, so
    // -90 gives 270 and 450 gives 90.
    return ((degrees % 360) + 360) % 360;
}

} // namespace

PixelRect zoomCropRect(int width, int height, double zoomFactor)
{
    const PixelRect whole{0, 0, std::max(width, 0), std::max(height, 0)};
    // The negated comparison also sends NaN to the whole frame.
    if (!(zoomFactor > zoomCropThreshold) || width <= 0 || height <= 0)
        return whole;
    const double cropWidth = std::max(width / zoomFactor, 1.0);
    const double cropHeight = std::max(height / zoomFactor, 1.0);
    // For 1921 × 1080 at 2×, the crop is 960.5 wide from 480.25; floor and ceil widen it to x
    // 480..1441, 961 pixels.
    const double left = (width - cropWidth) * 0.5;
    const double top = (height - cropHeight) * 0.5;
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(left + cropWidth)));
    const int y1 = std::min(height, static_cast<int>(std::ceil(top + cropHeight)));
    if (x1 <= x0 || y1 <= y0)
        return whole;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

PixelSize previewCapSize(int width, int height, int maxWidth, int maxHeight)
{
    if (width <= 0 || height <= 0 || (width <= maxWidth && height <= maxHeight))
        return PixelSize{width, height};
    const std::int64_t w = width, h = height;
    // Aspect ratios are compared by cross-multiplying in 64 bits. 1920 × 1080 into 960 × 540 ties,
    // takes this branch and gives 960 × 540; 1440 × 1080 gives 720 × 540.
    if (std::int64_t(maxWidth) * h <= std::int64_t(maxHeight) * w) // the width limits
        return PixelSize{maxWidth, static_cast<int>(std::max<std::int64_t>(1, h * maxWidth / w))};
    return PixelSize{static_cast<int>(std::max<std::int64_t>(1, w * maxHeight / h)), maxHeight};
}

bool isQuarterTurn(int rotationDegrees)
{
    const int degrees = normalizedDegrees(rotationDegrees);
    return degrees == 90 || degrees == 270;
}

bool isSupportedRotation(int rotationDegrees)
{
    return rotationDegrees == 0 || rotationDegrees == 90 || rotationDegrees == 180 || rotationDegrees == 270;
}

PixelSize rotatedSize(int width, int height, int rotationDegrees)
{
    return isQuarterTurn(rotationDegrees) ? PixelSize{height, width} : PixelSize{width, height};
}

ViewTurn viewTurnFor(bool horizontalMirror, int counterClockwiseDegrees)
{
    int degrees = normalizedDegrees(counterClockwiseDegrees);
    if (degrees % 90 != 0)
        degrees = 0; // no angle between the quarter turns is offered
    // The mirror is rewritten as a bottom-up read plus 180, and 360 minus the counter-clockwise
    // total gives the clockwise angle. A mirror with 90 yields clockwise 90, read bottom-up.
    const int counterClockwise = normalizedDegrees(degrees + (horizontalMirror ? 180 : 0));
    return ViewTurn{normalizedDegrees(360 - counterClockwise), horizontalMirror};
}

} // namespace tarnel
