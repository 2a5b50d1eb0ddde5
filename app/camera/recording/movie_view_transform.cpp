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
    libyuv::I420Rotate(src.y, src.strideY, src.u, src.strideU, src.v, src.strideV, dst.y(), dst.strideY(),
                       dst.u(), dst.strideUV(), dst.v(), dst.strideUV(), src.width,
                       turn.readBottomUp ? -src.height : src.height, libyuvRotation(turn));
}

// Where a picture of aspect w:h sits, centred, in a box of the given size; even edges keep
// the chroma planes aligned.
PixelRect fitCentred(int width, int height, MovieSize box)
{
    if (std::int64_t(width) * box.height == std::int64_t(height) * box.width)
        return PixelRect{0, 0, box.width, box.height};
    double scale = std::min(double(box.width) / width, double(box.height) / height);
    int w = std::max(2, int(width * scale) & ~1);
    int h = std::max(2, int(height * scale) & ~1);
    return PixelRect{((box.width - w) / 2) & ~1, ((box.height - h) / 2) & ~1, w, h};
}

} // namespace

bool isUntransformed(const MovieViewOptions &options)
{
    return viewTurnFor(options.horizontalMirror, options.rotationDegrees).isIdentity() &&
           !(options.zoomFactor > zoomCropThreshold);
}

I420Image transformForRecording(const I420View &cameraFrame, const MovieViewOptions &options,
                                MovieSize movieSize)
{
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
    MovieSize upright = quarterTurn ? MovieSize{movieSize.height, movieSize.width} : movieSize;
    PixelRect crop = zoomCropRect(frame.width, frame.height, options.zoomFactor);
    PixelRect placement = fitCentred(frame.width, frame.height, upright);
    I420View source = frame.cropped(crop.x, crop.y, crop.width, crop.height);
    const ViewTurn turn = viewTurnFor(options.horizontalMirror, options.rotationDegrees);

    bool needsScale = crop.width != placement.width || crop.height != placement.height ||
                      placement.width != upright.width || placement.height != upright.height;
    if (needsScale) {
        // Without a turn the scale pass writes the output itself.
        I420Image &scaled = turn.isIdentity() ? out : scratch;
        if (scaled.width() != upright.width || scaled.height() != upright.height)
            scaled = I420Image(upright.width, upright.height);
        if (placement.width != upright.width || placement.height != upright.height)
            scaled.fillBlack();
        scaleInto(source, scaled, placement);
        if (turn.isIdentity())
            return;
        source = scaled.view();
    } else if (turn.isIdentity()) {
        libyuv::I420Rotate(source.y, source.strideY, source.u, source.strideU, source.v, source.strideV,
                           out.y(), out.strideY(), out.u(), out.strideUV(), out.v(), out.strideUV(),
                           upright.width, upright.height, libyuv::kRotate0);
        return;
    }
    source.width = upright.width;
    source.height = upright.height;
    turnInto(source, turn, out);
}

} // namespace tarnel
