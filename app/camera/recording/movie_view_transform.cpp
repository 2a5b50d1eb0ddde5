/*
 * Renders a camera frame into the movie's picture with libyuv: a zoom crop, a scale, then mirror
 * and rotation, with black bars when the frame's shape differs from the movie's. The I420
 * transformForRecording picks one of three paths. The first is a plain turn or copy. The second is
 * one scale into `out`. The third is a scale plus a turn, where the turn runs on whichever of crop
 * and placement has fewer pixels. `scratch` holds the intermediate picture between those two
 * passes.
 */
#include "app/camera/recording/movie_view_transform.h"

#include "app/camera/libyuv_rotation.h"

#include <libyuv/rotate.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>

namespace tarnel
{
namespace
{

void scaleInto(const I420View &src, I420Image &dst, PixelRect area)
{
    // Scales into a cropped view of dst, so only the placed rectangle is written and the bars stay
    // as they were.
    I420View target = dst.view().cropped(area.x, area.y, area.width, area.height);
    libyuv::I420Scale(src.y, src.strideY, src.u, src.strideU, src.v, src.strideV, src.width, src.height,
                      const_cast<std::uint8_t *>(target.y), target.strideY,
                      const_cast<std::uint8_t *>(target.u), target.strideU,
                      const_cast<std::uint8_t *>(target.v), target.strideV, area.width, area.height,
                      libyuv::kFilterBilinear);
}

// Mirror and rotation together are one rotate pass (libyuv reads a negative height bottom-up).
void turnInto(const I420View &src, const ViewTurn &turn, I420Image &dst)
{
    // dst must already have the turned size, which is height by width of the source for a quarter
    // turn.
    libyuv::I420Rotate(src.y, src.strideY, src.u, src.strideU, src.v, src.strideV, dst.y(), dst.strideY(),
                       dst.u(), dst.strideUV(), dst.v(), dst.strideUV(), src.width,
                       turn.readBottomUp ? -src.height : src.height, libyuvRotation(turn));
}

// Where a picture of aspect w:h sits, centred, in a box of the given size; even edges keep
// the chroma planes aligned.
PixelRect fitCentred(int width, int height, MovieSize box)
{
    // The same aspect, compared by cross-multiplying in 64 bits, fills the whole box.
    if (std::int64_t(width) * box.height == std::int64_t(height) * box.width)
        return PixelRect{0, 0, box.width, box.height};
    // For example, 1280 x 720 into a 720 x 1280 box gives scale 0.5625, so w = 720 and h = 405 &
    // ~1 = 404. That places the picture at y = (1280 - 404) / 2 = 438.
    double scale = std::min(double(box.width) / width, double(box.height) / height);
    // At least 2 on each side, so a very thin fit never yields an empty picture.
    int w = std::max(2, int(width * scale) & ~1);
    int h = std::max(2, int(height * scale) & ~1);
    return PixelRect{((box.width - w) / 2) & ~1, ((box.height - h) / 2) & ~1, w, h};
}

} // namespace

bool isUntransformed(const MovieViewOptions &options)
{
    // The negated comparison counts a zoom at or below zoomCropThreshold, or a NaN zoom, as no
    // zoom.
    return viewTurnFor(options.horizontalMirror, options.rotationDegrees).isIdentity() &&
           !(options.zoomFactor > zoomCropThreshold);
}

I420Image transformForRecording(const I420View &cameraFrame, const MovieViewOptions &options,
                                MovieSize movieSize)
{
    // A fresh scratch per call; the overload below lets callers keep one across frames.
    I420Image scratch;
    I420Image out(movieSize.width, movieSize.height);
    transformForRecording(cameraFrame, options, movieSize, scratch, out);
    return out;
}

void transformForRecording(const I420View &cameraFrame, const MovieViewOptions &options, MovieSize movieSize,
                           I420Image &scratch, I420Image &out)
{
    // 4:2:0 pictures have even sides; an odd last row or column is left out.
    I420View frame = cameraFrame.cropped(0, 0, cameraFrame.width & ~1, cameraFrame.height & ~1);
    bool quarterTurn = isQuarterTurn(options.rotationDegrees);
    // The box before rotation: placement is computed in the frame's orientation, and any turn is
    // applied to the placed picture.
    MovieSize upright = quarterTurn ? MovieSize{movieSize.height, movieSize.width} : movieSize;
    PixelRect crop = zoomCropRect(frame.width, frame.height, options.zoomFactor);
    // The whole frame, not the crop, is fitted into the box. The crop is then scaled up to that
    // placement, which is how the zoom fills the picture.
    PixelRect placement = fitCentred(frame.width, frame.height, upright);
    I420View source = frame.cropped(crop.x, crop.y, crop.width, crop.height);
    const ViewTurn turn = viewTurnFor(options.horizontalMirror, options.rotationDegrees);

    // No scale is needed only when the crop is exactly the placement and the placement fills the
    // box.
    bool needsScale = crop.width != placement.width || crop.height != placement.height ||
                      placement.width != upright.width || placement.height != upright.height;
    if (!needsScale) {
        source.width = upright.width;
        source.height = upright.height;
        turnInto(source, turn, out); // kRotate0 copies
        return;
    }
    if (turn.isIdentity()) {
        // Bars are painted only when the placement leaves part of `out` uncovered; otherwise the
        // scale overwrites every pixel.
        if (placement.width != upright.width || placement.height != upright.height)
            out.fillBlack();
        scaleInto(source, out, placement);
        return;
    }
    // A scale and a turn: the turn goes on the smaller picture. A zoom turns its crop before
    // scaling it up (at 2x a quarter of the pixels a turn of the full-size picture moves).
    auto ensureSize = [](I420Image &picture, int width, int height) {
        // Reallocates only on a size change, so a steady stream of frames reuses one buffer.
        if (picture.width() != width || picture.height() != height)
            picture = I420Image(width, height);
    };
    // Turn before scaling when the crop has no more pixels than the placement. For example, a 960
    // x 540 crop placed at 1920 x 1080 is turned at 518,400 pixels rather than 2,073,600.
    if (std::int64_t(crop.width) * crop.height <= std::int64_t(placement.width) * placement.height) {
        ensureSize(scratch, quarterTurn ? crop.height : crop.width, quarterTurn ? crop.width : crop.height);
        turnInto(source, turn, scratch);
        // The turned crop has swapped sides for a quarter turn, so its placement is recomputed
        // against movieSize with the frame's sides swapped in the same way.
        const PixelRect turnedPlacement = quarterTurn ? fitCentred(frame.height, frame.width, movieSize)
                                                      : fitCentred(frame.width, frame.height, movieSize);
        if (turnedPlacement.width != movieSize.width || turnedPlacement.height != movieSize.height)
            out.fillBlack();
        scaleInto(scratch.view(), out, turnedPlacement);
        return;
    }
    // Otherwise the crop is the larger picture: scale it into scratch at the upright size, with
    // bars, then turn the result into `out`.
    ensureSize(scratch, upright.width, upright.height);
    if (placement.width != upright.width || placement.height != upright.height)
        scratch.fillBlack();
    scaleInto(source, scratch, placement);
    I420View scaled = scratch.view();
    turnInto(scaled, turn, out);
}

} // namespace tarnel
