#include "app/camera/recording/recording_frame_decoder.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <cstring>

namespace tarnel
{
namespace
{

// Any JPEG chroma layout to 4:2:0: the usual ones with libyuv's converters, the rare ones by
// scaling each chroma plane.
bool planesToI420(const YuvPlanes &planes, I420Image &out)
{
    const std::uint8_t *y = planes.planes[0].data();
    int w = planes.width;
    int h = planes.height;
    if (planes.subsampling == JpegSubsampling::Gray) {
        libyuv::CopyPlane(y, planes.strides[0], out.y(), out.strideY(), w, h);
        std::memset(out.u(), 128, std::size_t(out.v() - out.u()) * 2);
        return true;
    }
    const std::uint8_t *u = planes.planes[1].data();
    const std::uint8_t *v = planes.planes[2].data();
    int su = planes.strides[1];
    int sv = planes.strides[2];
    switch (planes.subsampling) {
    case JpegSubsampling::S420:
        return libyuv::I420Copy(y, planes.strides[0], u, su, v, sv, out.y(), out.strideY(), out.u(),
                                out.strideUV(), out.v(), out.strideUV(), w, h) == 0;
    case JpegSubsampling::S422:
        return libyuv::I422ToI420(y, planes.strides[0], u, su, v, sv, out.y(), out.strideY(), out.u(),
                                  out.strideUV(), out.v(), out.strideUV(), w, h) == 0;
    case JpegSubsampling::S444:
        return libyuv::I444ToI420(y, planes.strides[0], u, su, v, sv, out.y(), out.strideY(), out.u(),
                                  out.strideUV(), out.v(), out.strideUV(), w, h) == 0;
    default:
        break;
    }
    if (planes.planeWidths[1] <= 0 || planes.planeHeights[1] <= 0)
        return false;
    libyuv::CopyPlane(y, planes.strides[0], out.y(), out.strideY(), w, h);
    int cw = (w + 1) / 2;
    int ch = (h + 1) / 2;
    libyuv::ScalePlane(u, su, planes.planeWidths[1], planes.planeHeights[1], out.u(), out.strideUV(), cw, ch,
                       libyuv::kFilterBox);
    libyuv::ScalePlane(v, sv, planes.planeWidths[2], planes.planeHeights[2], out.v(), out.strideUV(), cw, ch,
                       libyuv::kFilterBox);
    return true;
}

std::size_t rawBytesNeeded(const CameraFrame &frame, int stride)
{
    std::size_t rows = std::size_t(frame.height);
    switch (frame.pixelFormat) {
    case PixelFormat::YUYV:
        return std::size_t(stride) * rows;
    case PixelFormat::NV12:
        return std::size_t(stride) * rows + std::size_t(stride) * ((rows + 1) / 2);
    case PixelFormat::I420:
        return std::size_t(stride) * rows + 2 * ((std::size_t(stride) + 1) / 2) * ((rows + 1) / 2);
    case PixelFormat::MJPEG:
        break;
    }
    return 0;
}

bool rawToI420(const CameraFrame &frame, I420Image &out)
{
    int stride = frame.bytesPerLine > 0
                     ? frame.bytesPerLine
                     : (frame.pixelFormat == PixelFormat::YUYV ? frame.width * 2 : frame.width);
    if (frame.data.size() < rawBytesNeeded(frame, stride))
        return false; // a short buffer is never read past
    const std::uint8_t *src = frame.data.data();
    switch (frame.pixelFormat) {
    case PixelFormat::YUYV:
        return libyuv::YUY2ToI420(src, stride, out.y(), out.strideY(), out.u(), out.strideUV(), out.v(),
                                  out.strideUV(), frame.width, frame.height) == 0;
    case PixelFormat::NV12:
        return libyuv::NV12ToI420(src, stride, src + std::size_t(stride) * frame.height, stride, out.y(),
                                  out.strideY(), out.u(), out.strideUV(), out.v(), out.strideUV(),
                                  frame.width, frame.height) == 0;
    case PixelFormat::I420: {
        int chromaStride = (stride + 1) / 2;
        const std::uint8_t *u = src + std::size_t(stride) * frame.height;
        const std::uint8_t *v = u + std::size_t(chromaStride) * ((frame.height + 1) / 2);
        return libyuv::I420Copy(src, stride, u, chromaStride, v, chromaStride, out.y(), out.strideY(),
                                out.u(), out.strideUV(), out.v(), out.strideUV(), frame.width,
                                frame.height) == 0;
    }
    case PixelFormat::MJPEG:
        break;
    }
    return false;
}

} // namespace

bool hasFullRangeColor(PixelFormat format)
{
    return format == PixelFormat::MJPEG;
}

std::shared_ptr<I420Image> RecordingFrameDecoder::decode(const CameraFrame &frame)
{
    if (frame.pixelFormat == PixelFormat::MJPEG) {
        // The header must give the stream's size before the claimed size is allocated.
        if (!jpeg_.hasSize(frame.data.data(), frame.data.size(), frame.width, frame.height))
            return nullptr;
        std::optional<YuvPlanes> planes = jpeg_.decodeToYuvPlanes(frame.data.data(), frame.data.size());
        if (!planes || planes->width <= 0 || planes->height <= 0)
            return nullptr;
        auto image = std::make_shared<I420Image>(planes->width, planes->height);
        return planesToI420(*planes, *image) ? image : nullptr;
    }
    if (frame.width <= 0 || frame.height <= 0)
        return nullptr;
    auto image = std::make_shared<I420Image>(frame.width, frame.height);
    return rawToI420(frame, *image) ? image : nullptr;
}

QImage I420PreviewRenderer::render(const I420Image &picture, bool fullRangeColor, int width, int height)
{
    if (width <= 0 || height <= 0 || picture.empty())
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    I420View source = picture.view();
    if (width != picture.width() || height != picture.height()) {
        if (scaled_.width() != width || scaled_.height() != height)
            scaled_ = I420Image(width, height);
        libyuv::I420Scale(source.y, source.strideY, source.u, source.strideU, source.v, source.strideV,
                          source.width, source.height, scaled_.y(), scaled_.strideY(), scaled_.u(),
                          scaled_.strideUV(), scaled_.v(), scaled_.strideUV(), width, height,
                          libyuv::kFilterBox);
        source = scaled_.view();
    }
    auto convert = fullRangeColor ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    if (convert(source.y, source.strideY, source.u, source.strideU, source.v, source.strideV, image.bits(),
                int(image.bytesPerLine()), width, height) != 0)
        return {};
    return image;
}

} // namespace tarnel
