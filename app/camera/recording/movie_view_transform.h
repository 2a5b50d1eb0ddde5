#pragma once
// Burns the window's view (zoom crop about the centre, mirror, rotation; view_geometry.h) into
// recorded frames and snapshots, all in I420 with libyuv: at most one scale pass and one
// rotate pass per frame.

#include "app/camera/recording/i420_image.h"
#include "app/camera/recording/movie_format.h"
#include "app/camera/view_geometry.h"

namespace tarnel
{

struct MovieViewOptions {
    bool horizontalMirror = false;
    int rotationDegrees = 0; // counter-clockwise as seen on screen: 0, 90, 180 or 270
    double zoomFactor = 1.0; // at least 1.0
    bool operator==(const MovieViewOptions &) const = default;
};

// No rotation, no mirror and no zoom: the decoded frame goes to the encoder as it is.
bool isUntransformed(const MovieViewOptions &options);

// The recorded picture for one frame: cropped, scaled back to the full frame, mirrored and
// rotated, then fitted (centred, black bars) into `movieSize` when the rotation changed after
// the movie's size was fixed.
I420Image transformForRecording(const I420View &frame, const MovieViewOptions &options, MovieSize movieSize);
// The same into `out`, which must have the movie's size; `scratch` holds the zoom's scale pass
// and is kept by the caller between frames (a 4K picture made anew costs page faults).
void transformForRecording(const I420View &frame, const MovieViewOptions &options, MovieSize movieSize,
                           I420Image &scratch, I420Image &out);

} // namespace tarnel
