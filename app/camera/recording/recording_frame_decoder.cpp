/*
 * Decodes a camera frame to a full-size I420 picture and renders preview images from such
 * pictures. MJPEG frames are decoded by the JPEG decoder into planes: straight into the picture
 * where a plane matches its layout, otherwise into reusable scratch planes that are then copied or
 * scaled to 4:2:0. Raw formats are validated by `rawFrameLayout` and converted by
 * `convertRawToI420`. The preview renderer scales a picture to the asked size with a box filter
 * and converts it to RGB32 using full- or limited-range coefficients.
 */
#include "app/camera/recording/recording_frame_decoder.h"

#include "app/camera/frame_geometry.h"
#include "app/camera/raw_frame_conversion.h"
#include "app/camera/recording/i420_image_pool.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include <cstring>

namespace tarnel
{

bool hasFullRangeColor(PixelFormat format)
{
    // Only MJPEG counts as full range; every other format is treated as limited.
    return format == PixelFormat::MJPEG;
}

RecordingFrameDecoder::RecordingFrameDecoder(std::shared_ptr<I420ImagePool> pool) : pool_(std::move(pool)) {}

RecordingFrameDecoder::~RecordingFrameDecoder() = default;

std::shared_ptr<I420Image> RecordingFrameDecoder::newPicture(int width, int height)
{
    // With a pool, its `take` decides the picture; otherwise a fresh picture whose allocation came
    // back empty yields null.
    if (pool_)
        return pool_->take(width, height);
    auto picture = std::make_shared<I420Image>(width, height);
    return picture->empty() ? nullptr : picture;
}

std::shared_ptr<I420Image> RecordingFrameDecoder::decode(const CameraFrame &frame)
{
    if (frame.pixelFormat == PixelFormat::MJPEG)
        return decodeJpeg(frame);
    // Checked before the picture is allocated for the frame's size.
    const std::optional<RawFrameLayout> layout = rawFrameLayout(frame);
    // An unusable layout returns before any picture is taken, so a bad frame never ties up a
    // pooled picture.
    if (!layout)
        return nullptr;
    auto image = newPicture(frame.width, frame.height);
    return image && convertRawToI420(*layout, frame.data.data(), *image) ? image : nullptr;
}

std::shared_ptr<I420Image> RecordingFrameDecoder::decodeJpeg(const CameraFrame &frame)
{
    const std::uint8_t *data = frame.data.data();
    const std::size_t size = frame.data.size();
    // The header must give the stream's size before anything is allocated for it.
    const std::optional<JpegHeader> header = jpeg_.readHeader(data, size);
    // A header whose size differs from the frame's is refused, so the picture always has the size
    // the frame claims.
    if (!header || header->width != frame.width || header->height != frame.height)
        return nullptr;
    const int w = header->width, h = header->height;
    auto image = newPicture(w, h);
    if (!image)
        return nullptr;

    // Each plane the decoder produces at exactly the picture's own layout goes straight into
    // the picture (all three for 4:2:0, the luma for the usual 4:2:2); the others go through
    // scratch planes kept between frames, and the chroma is scaled to 4:2:0 from there.
    const bool gray = header->subsampling == JpegSubsampling::Gray;
    const int planeCount = gray ? 1 : 3;
    // Chroma targets use the U/V stride as their width. A decoder plane therefore counts as direct
    // only when its width equals that stride.
    const int targetWidth[3] = {w, image->strideUV(), image->strideUV()};
    // Chroma height rounds up: h = 1080 gives 540, h = 1081 gives 541.
    const int targetHeight[3] = {h, (h + 1) / 2, (h + 1) / 2};
    std::uint8_t *const targetPlane[3] = {image->y(), image->u(), image->v()};
    std::uint8_t *planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
    bool direct[3] = {false, false, false};
    for (int i = 0; i < planeCount; ++i) {
        const int pw = JpegFrameDecoder::planeWidth(*header, i),
                  ph = JpegFrameDecoder::planeHeight(*header, i);
        if (pw <= 0 || ph <= 0)
            return nullptr;
        // For w x h = 1920 x 1080 in 4:2:2, the chroma planes are 960 x 1080 against a 540-row
        // target. They go to scratch and are halved vertically below.
        direct[i] = pw == targetWidth[i] && ph == targetHeight[i];
        if (direct[i]) {
            planes[i] = targetPlane[i];
            strides[i] = targetWidth[i];
        } else {
            // Scratch is only ever resized, never freed, so buffers grown for one frame serve
            // later frames of the same layout.
            scratch_[i].resize(std::size_t(pw) * ph);
            planes[i] = scratch_[i].data();
            strides[i] = pw;
        }
    }
    // On a decode failure the picture is simply dropped; pooled pictures go back through their
    // shared owner.
    if (!jpeg_.decodeToPlanes(data, size, *header, planes, strides))
        return nullptr;
    // A luma plane that could not go direct is copied row by row into the picture's own stride.
    if (!direct[0])
        libyuv::CopyPlane(planes[0], strides[0], image->y(), image->strideY(), w, h);
    if (gray) {
        // Writes 128, the neutral chroma value, over a span twice the distance from U to V,
        // filling both chroma planes of a gray picture.
        std::memset(image->u(), 128, std::size_t(image->v() - image->u()) * 2);
        return image;
    }
    for (int i = 1; i < 3; ++i) {
        // Source sizes come from the header again and the target width is the stride, so the
        // scaled chroma fills whole rows.
        if (!direct[i])
            libyuv::ScalePlane(planes[i], strides[i], JpegFrameDecoder::planeWidth(*header, i),
                               JpegFrameDecoder::planeHeight(*header, i), targetPlane[i], targetWidth[i],
                               targetWidth[i], targetHeight[i], libyuv::kFilterBilinear);
    }
    return image;
}

QImage I420PreviewRenderer::render(const I420Image &picture, bool fullRangeColor, int width, int height)
{
    // A bad size or empty picture gives a null QImage, which callers can test with `isNull`.
    if (width <= 0 || height <= 0 || picture.empty())
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    I420View source = picture.view();
    if (width != picture.width() || height != picture.height()) {
        // `scaled_` is reallocated only when the preview size changes, so steady previews reuse
        // one buffer.
        if (scaled_.width() != width || scaled_.height() != height)
            scaled_ = I420Image(width, height);
        libyuv::I420Scale(source.y, source.strideY, source.u, source.strideU, source.v, source.strideV,
                          source.width, source.height, scaled_.y(), scaled_.strideY(), scaled_.u(),
                          scaled_.strideUV(), scaled_.v(), scaled_.strideUV(), width, height,
                          libyuv::kFilterBox);
        source = scaled_.view();
    }
    // J420 applies full-range coefficients (JPEG), I420 limited-range ones (raw formats).
    auto convert = fullRangeColor ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    if (convert(source.y, source.strideY, source.u, source.strideU, source.v, source.strideV, image.bits(),
                int(image.bytesPerLine()), width, height) != 0)
        return {};
    return image;
}

} // namespace tarnel
