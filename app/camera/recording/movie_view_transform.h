#pragma once
// Burns the window's view (zoom crop about the centre, mirror, rotation) into recorded frames,
// all in I420 with libyuv: at most one scale pass and one rotate pass per frame.

#include "app/camera/recording/i420_image.h"
#include "app/camera/recording/movie_format.h"

namespace tarnel
{

struct MovieViewOptions {
    bool horizontalMirror = false;
    int rotationDegrees = 0; // counter-clockwise as seen on screen: 0, 90, 180 or 270
    double zoomFactor = 1.0; // at least 1.0
    bool operator==(const MovieViewOptions &) const = default;
};

// Zoom factors up to this count as the whole frame.
inline constexpr double movieZoomThreshold = 1.01;

// No rotation, no mirror and no zoom: the decoded frame goes to the encoder as it is.
bool isUntransformed(const MovieViewOptions &options);

// A whole-pixel rectangle with its origin at the top-left corner of the frame.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect &) const = default;
};

// The zoom crop of a w x h frame: the smallest whole-pixel rectangle holding the centred
// (w / zoom) x (h / zoom) one (each side at least 1), rounded outwards the way a bottom-left
// origin rounds it; the whole frame when zoom <= movieZoomThreshold.
PixelRect zoomCropRect(int width, int height, double zoomFactor);

// The recorded picture for one frame: cropped, scaled back to the full frame, mirrored and
// rotated, then fitted (centred, black bars) into `movieSize` when the rotation changed after
// the movie's size was fixed.
I420Image transformForRecording(const I420View &frame, const MovieViewOptions &options, MovieSize movieSize);

} // namespace tarnel
