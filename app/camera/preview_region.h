#pragma once
// Which part of a camera frame a preview image shows, and at how many pixels. The preview is
// made for what the user sees: the zoom crop of the frame (the same rectangle snapshots and
// recordings use), at the device pixels the preview surface has for it. It never holds more
// pixels than the region has in the frame, nor more than the surface shows (but for the slack
// below); an MJPEG frame is decoded at the smallest DCT scale (n/8) that still gives those
// pixels. Pure arithmetic on whole pixels, origin top-left; any thread.

#include "app/camera/view_geometry.h"

namespace tarnel
{

// libjpeg scales a decode by n / 8; the preview uses n = 1 .. 8 (never above the frame's size).
inline constexpr int dctScaleDenominator = 8;

// A DCT-scaled decode at most this much larger per side than the size asked for is delivered
// at its own size: a resampling pass over the whole image costs more (about a fifth of a
// 1080p preview) than the view's fit scaling of those few extra pixels. This is what keeps
// the 1x preview in the default window (908 x 510 asked, 960 x 540 decoded) at today's cost.
inline constexpr int dctSizeSlackSixteenths = 1;

// What the window sends for its view: the zoom, mirror and rotation it shows the frame with,
// and the device pixels (logical size × device pixel ratio) of the largest surface showing
// the preview (the main view, or the fullscreen view while open). An empty surface (not yet
// laid out) asks for the classic preview size, 960 × 540 at most.
struct PreviewView {
    double zoomFactor = 1.0;
    bool horizontalMirror = false; // the crop is centred: mirroring never moves it
    int rotationDegrees = 0;       // 90 and 270 let the surface's width bound the frame's height
    PixelSize surface;
    bool operator==(const PreviewView &) const = default;
};

struct PreviewRegionPlan {
    PixelRect region;    // camera-frame pixels the image shows
    PixelSize output;    // the image's size, in the frame's orientation (before rotation);
                         // the scaled decode's own size when it is within the slack above
    int dctScale = 8;    // an MJPEG frame is decoded at dctScale / 8
    PixelRect dctRegion; // the region in the pixels of that scaled decode
    bool operator==(const PreviewRegionPlan &) const = default;
};

// The plan for a frame of the given size; all empty for an empty frame.
PreviewRegionPlan planPreviewRegion(PixelSize frame, const PreviewView &view);

// The pixels of a dctScale / 8 decode (libjpeg's ceil(side × n / 8)) that cover `region`:
// libjpeg's scaled pixel i stands for frame pixels [8i / n, 8(i + 1) / n).
PixelRect dctScaledRegion(PixelSize frame, const PixelRect &region, int dctScale);

// The smallest n (1 .. 8) whose scaled region holds at least `output`; 8 when none smaller does.
int smallestDctScale(PixelSize frame, const PixelRect &region, PixelSize output);

// A preview image with what it shows: the window crops it further when its view has zoomed
// in since (`imageRectFor`), and knows it is stale when the frame region no longer matches.
struct RegionPreview {
    PixelRect region;    // camera-frame pixels the image shows
    PixelSize frameSize; // the camera frame's size
    PixelSize imageSize; // the image's pixel size
};

// The image pixels that show `wanted` (camera-frame pixels), rounded outward and clipped to
// the image; empty when the two do not meet.
PixelRect imageRectFor(const RegionPreview &preview, const PixelRect &wanted);

} // namespace tarnel
