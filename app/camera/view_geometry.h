#pragma once
// The geometry of the user's view, shared by every image path that shows or saves it: the
// preview, the recorder and snapshots. Zoom is a crop about the frame's centre, taken before
// mirror and rotation; the preview is capped to 960 × 540; a quarter turn swaps the sides.
// Pure arithmetic on whole pixels, with the origin at the top-left corner; any thread.

#include <cstdint>

namespace tarnel
{

// Factors up to this show the whole frame (the zoom is within 1 % of 1×).
inline constexpr double zoomCropThreshold = 1.01;

// The largest picture the preview puts on screen.
inline constexpr int maxPreviewPixelWidth = 960;
inline constexpr int maxPreviewPixelHeight = 540;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize &) const = default;
};

// A whole-pixel rectangle; (x, y) is its top-left corner.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect &) const = default;
};

// The zoom crop of a w × h frame: the centred (w / zoom) × (h / zoom) rectangle (each side at
// least one pixel), widened outward to whole pixels (origin down, far edge up) and kept inside
// the frame. The whole frame when the factor is at most zoomCropThreshold (also NaN) or the
// frame is empty. A centred rectangle rounds to the same pixels whichever corner is the
// origin, so this holds for bottom-up image coordinates as well.
PixelRect zoomCropRect(int width, int height, double zoomFactor);

// The preview size of a picture: unchanged when it fits in maxWidth × maxHeight, else scaled
// by min(maxWidth / w, maxHeight / h) and truncated, never below 1 × 1. The limiting side
// lands exactly on the limit (integer arithmetic, no rounding loss).
PixelSize previewCapSize(int width, int height, int maxWidth = maxPreviewPixelWidth,
                         int maxHeight = maxPreviewPixelHeight);

// 90 and 270 degrees (also -90 and 450) turn the picture on its side.
bool isQuarterTurn(int rotationDegrees);

// The angles the view offers: 0, 90, 180 and 270.
bool isSupportedRotation(int rotationDegrees);

// The size of a w × h picture after the view's rotation.
PixelSize rotatedSize(int width, int height, int rotationDegrees);

// Mirror left-right, then turn counter-clockwise (as seen on screen) by the view's angle, as
// one pass of a clockwise pixel rotator: a left-right mirror followed by a turn equals reading
// the rows bottom-up followed by the opposite turn. Angles between the quarter turns count as 0.
struct ViewTurn {
    int clockwiseDegrees = 0; // 0, 90, 180 or 270
    bool readBottomUp = false;
    bool isIdentity() const { return clockwiseDegrees == 0 && !readBottomUp; }
};
ViewTurn viewTurnFor(bool horizontalMirror, int counterClockwiseDegrees);

} // namespace tarnel
