/*
 * Sends a checked raw layout to the libyuv conversion for its pixel format, into 32-bit pixels or
 * an I420 image; MJPEG and any format not listed return false. Each libyuv call reports success as
 * 0.
 */
#include "app/camera/raw_frame_conversion.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

namespace tarnel
{

bool convertRawToArgb(const RawFrameLayout &layout, const std::uint8_t *data, std::uint8_t *argb,
                      int argbStride)
{
    const int w = layout.width, h = layout.height;
    // Read only for NV12, where it is the interleaved UV plane, and I420, where it is the U plane;
    // YUYV packs its chroma with the luma.
    const std::uint8_t *chroma = data + layout.chromaOffset;
    switch (layout.pixelFormat) {
    case PixelFormat::YUYV:
        return libyuv::YUY2ToARGB(data, layout.stride, argb, argbStride, w, h) == 0;
    case PixelFormat::NV12:
        return libyuv::NV12ToARGB(data, layout.stride, chroma, layout.chromaStride, argb, argbStride, w, h) ==
               0;
    case PixelFormat::I420:
        // U and V share one stride; V starts at its own offset.
        return libyuv::I420ToARGB(data, layout.stride, chroma, layout.chromaStride,
                                  data + layout.secondChromaOffset, layout.chromaStride, argb, argbStride, w,
                                  h) == 0;
    case PixelFormat::MJPEG:
        break;
    }
    return false;
}

bool convertRawToI420(const RawFrameLayout &layout, const std::uint8_t *data, I420Image &out)
{
    const int w = layout.width, h = layout.height;
    // out must already have the layout's size; an empty or mismatched image returns false before
    // anything is written.
    if (out.empty() || out.width() != w || out.height() != h)
        return false;
    const std::uint8_t *chroma = data + layout.chromaOffset;
    switch (layout.pixelFormat) {
    case PixelFormat::YUYV:
        return libyuv::YUY2ToI420(data, layout.stride, out.y(), out.strideY(), out.u(), out.strideUV(),
                                  out.v(), out.strideUV(), w, h) == 0;
    case PixelFormat::NV12:
        return libyuv::NV12ToI420(data, layout.stride, chroma, layout.chromaStride, out.y(), out.strideY(),
                                  out.u(), out.strideUV(), out.v(), out.strideUV(), w, h) == 0;
    case PixelFormat::I420:
        // I420 input is copied plane by plane into out's strides.
        return libyuv::I420Copy(data, layout.stride, chroma, layout.chromaStride,
                                data + layout.secondChromaOffset, layout.chromaStride, out.y(), out.strideY(),
                                out.u(), out.strideUV(), out.v(), out.strideUV(), w, h) == 0;
    case PixelFormat::MJPEG:
        break;
    }
    return false;
}

} // namespace tarnel
