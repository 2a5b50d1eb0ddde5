/*
 * Renders the part of a camera frame shown in the preview into an RGB32 image of the planned
 * output size. `planPreviewRegion` picks the source region and output size from the view. The
 * image is drawn from the raw frame, where MJPEG is decoded only over the region at a DCT scale
 * and raw formats convert a chroma-aligned rectangle, or from an already decoded I420 picture,
 * which is cropped, box-scaled and converted. Output images come from `images_`, and `handedOut`
 * is reached only when drawing succeeded.
 */
#include "app/camera/region_preview_renderer.h"

#include "app/camera/raw_frame_region.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

namespace tarnel
{

namespace
{

constexpr int bytesPerPixel = 4;

bool fitsIn(const PixelRect &rect, int width, int height)
{
    // Widened to 64 bits so that x + width cannot overflow. For example, x = 1900 with width 40 in
    // a 1920-wide frame fails.
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
           std::int64_t(rect.x) + rect.width <= width && std::int64_t(rect.y) + rect.height <= height;
}

// `source` (width × height) into the whole of `image`: a copy when the sizes match.
bool fill(QImage &image, const std::uint8_t *source, int sourceStride, int width, int height)
{
    std::uint8_t *target = image.bits();
    const int targetStride = int(image.bytesPerLine());
    if (width == image.width() && height == image.height()) {
        // When the decoder already wrote into the image itself, source equals target and nothing
        // is copied.
        if (source != target)
            libyuv::ARGBCopy(source, sourceStride, target, targetStride, width, height);
        return true;
    }
    // Different sizes are scaled bilinearly; libyuv returns 0 on success.
    return libyuv::ARGBScale(source, sourceStride, width, height, target, targetStride, image.width(),
                             image.height(), libyuv::kFilterBilinear) == 0;
}

} // namespace

RegionPreviewImage RegionPreviewRenderer::render(const CameraFrame &frame, const PreviewView &view)
{
    const PixelSize frameSize{frame.width, frame.height};
    const PreviewRegionPlan plan = planPreviewRegion(frameSize, view);
    RegionPreviewImage result;
    result.image = render(frame, plan);
    // `shows` is set only for a drawn image, so an empty result never describes a region.
    if (!result.image.isNull())
        result.shows = RegionPreview{plan.region, frameSize, plan.output};
    return result;
}

QImage RegionPreviewRenderer::render(const CameraFrame &frame, const PreviewRegionPlan &plan)
{
    if (!fitsIn(plan.region, frame.width, frame.height) || plan.output.width <= 0 || plan.output.height <= 0)
        return {};
    // The image is taken before drawing; every failure below returns without marking it handed
    // out.
    QImage image = images_.take(plan.output.width, plan.output.height);
    if (image.isNull())
        return {};
    const bool drawn = frame.pixelFormat == PixelFormat::MJPEG ? renderJpeg(frame, plan, image)
                                                               : renderRaw(frame, plan, image);
    if (!drawn)
        return {};
    images_.handedOut(image);
    return image;
}

bool RegionPreviewRenderer::renderJpeg(const CameraFrame &frame, const PreviewRegionPlan &plan, QImage &image)
{
    const PixelRect &scaled = plan.dctRegion;
    // When the scaled region already matches the output, the decoder is given the image's own bits
    // and stride. `fill` then sees identical pointers and skips the copy.
    const bool exact = scaled.width == plan.output.width && scaled.height == plan.output.height;
    const JpegRegionDecoder::Pixels pixels = jpeg_.decode(
        frame.data.data(), frame.data.size(), PixelSize{frame.width, frame.height}, plan.dctScale, scaled,
        exact ? image.bits() : nullptr, exact ? int(image.bytesPerLine()) : 0);
    // Null pixel data means the decode failed; otherwise the decoded region is copied or scaled
    // into the image.
    return pixels.data && fill(image, pixels.data, pixels.stride, scaled.width, scaled.height);
}

bool RegionPreviewRenderer::renderRaw(const CameraFrame &frame, const PreviewRegionPlan &plan, QImage &image)
{
    const PixelRect &region = plan.region;
    const PixelRect aligned = chromaAlignedRect(frame.pixelFormat, region);
    // Converts straight into the image only when no widening for chroma was needed and no scaling
    // is required.
    if (aligned == region && region.width == plan.output.width && region.height == plan.output.height)
        return convertRawRegion(frame, region, image.bits(), int(image.bytesPerLine()));

    const int stride = aligned.width * bytesPerPixel;
    scratch_.resize(std::size_t(stride) * aligned.height);
    if (!convertRawRegion(frame, aligned, scratch_.data(), stride))
        return false;
    // Skips the rows and columns added by alignment: a region starting one column right of the
    // aligned rectangle begins 4 bytes into each scratch row.
    const std::uint8_t *first = scratch_.data() + std::size_t(region.y - aligned.y) * stride +
                                std::size_t(region.x - aligned.x) * bytesPerPixel;
    return fill(image, first, stride, region.width, region.height);
}

RegionPreviewImage RegionPreviewRenderer::render(const I420Image &picture, bool fullRangeColor,
                                                 const PreviewView &view)
{
    const PixelSize frameSize{picture.width(), picture.height()};
    const PreviewRegionPlan plan = planPreviewRegion(frameSize, view);
    // The plan is computed first because its output size decides both the failure test and the
    // image size.
    if (picture.empty() || plan.output.width <= 0 || plan.output.height <= 0)
        return {};
    QImage image = images_.take(plan.output.width, plan.output.height);
    if (image.isNull())
        return {};
    // An odd origin takes its chroma from the sample it shares: half a chroma pixel off.
    const PixelRect &region = plan.region;
    I420View source = picture.view().cropped(region.x, region.y, region.width, region.height);
    // The crop is scaled to the output size before color conversion, so only output-sized data is
    // converted.
    if (region.width != plan.output.width || region.height != plan.output.height) {
        // `scaledPicture_` is rebuilt only when the output size changes; a failed allocation shows
        // up as empty.
        if (scaledPicture_.width() != plan.output.width || scaledPicture_.height() != plan.output.height)
            scaledPicture_ = I420Image(plan.output.width, plan.output.height);
        if (scaledPicture_.empty() ||
            libyuv::I420Scale(source.y, source.strideY, source.u, source.strideU, source.v, source.strideV,
                              source.width, source.height, scaledPicture_.y(), scaledPicture_.strideY(),
                              scaledPicture_.u(), scaledPicture_.strideUV(), scaledPicture_.v(),
                              scaledPicture_.strideUV(), plan.output.width, plan.output.height,
                              libyuv::kFilterBox) != 0)
            return {};
        source = scaledPicture_.view();
    }
    // Full-range pictures (from MJPEG) use J420 coefficients, limited-range ones I420.
    auto convert = fullRangeColor ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    if (convert(source.y, source.strideY, source.u, source.strideU, source.v, source.strideV, image.bits(),
                int(image.bytesPerLine()), plan.output.width, plan.output.height) != 0)
        return {};
    images_.handedOut(image);
    return RegionPreviewImage{image, RegionPreview{plan.region, frameSize, plan.output}};
}

} // namespace tarnel
