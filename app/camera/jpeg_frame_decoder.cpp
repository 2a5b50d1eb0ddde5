#include "app/camera/jpeg_frame_decoder.h"

#include "app/camera/frame_geometry.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <libyuv/scale_argb.h>
#include <turbojpeg.h>

namespace tarnel
{

namespace
{

// The preview's quality is decided by the camera's compression and the downscale, not by the
// IDCT or the chroma upsampling: the fast variants are indistinguishable at preview size and
// noticeably cheaper. Full-size decodes (snapshots) keep the accurate ones.
constexpr int previewDecodeFlags = TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE;

// A JPEG ends with EOI (FF D9). Cameras may pad after it, but a frame cut short in transfer
// lacks it; such a frame would decode as a half-grey picture, so it is refused before decoding.
constexpr std::size_t endMarkerSearchWindow = 4096;

int turboSubsampling(JpegSubsampling subsampling)
{
    switch (subsampling) {
    case JpegSubsampling::S444:
        return TJSAMP_444;
    case JpegSubsampling::S422:
        return TJSAMP_422;
    case JpegSubsampling::S420:
        return TJSAMP_420;
    case JpegSubsampling::Gray:
        return TJSAMP_GRAY;
    case JpegSubsampling::S440:
        return TJSAMP_440;
    case JpegSubsampling::S411:
        return TJSAMP_411;
    case JpegSubsampling::Unknown:
        break;
    }
    return -1;
}

JpegSubsampling subsamplingFromTurbo(int subsamp)
{
    switch (subsamp) {
    case TJSAMP_444:
        return JpegSubsampling::S444;
    case TJSAMP_422:
        return JpegSubsampling::S422;
    case TJSAMP_420:
        return JpegSubsampling::S420;
    case TJSAMP_GRAY:
        return JpegSubsampling::Gray;
    case TJSAMP_440:
        return JpegSubsampling::S440;
    case TJSAMP_411:
        return JpegSubsampling::S411;
    default:
        return JpegSubsampling::Unknown;
    }
}

// Warnings that still leave a whole, correct picture. Cheap cameras often put a few stray
// bytes before a marker; every other warning (bad Huffman code, data cut short) means a
// garbled picture, which is dropped.
bool harmlessWarning(tjhandle handle)
{
    if (tjGetErrorCode(handle) != TJERR_WARNING)
        return false;
    const char *message = tjGetErrorStr2(handle);
    return message && std::strstr(message, "extraneous bytes before marker");
}

// libjpeg reports a fatal error by a jump back to the header read; its warnings are not printed.
struct HeaderErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<HeaderErrors *>(info->err)->jump, 1);
}

void printNothing(j_common_ptr) {}

// Whether the JPEG is sequential: false for a progressive one and for one without a readable
// frame header. UVC MJPEG is baseline; a progressive frame is decoded in many passes over
// coefficient buffers of the whole picture, so that a small one can cost many frames' decoding
// time. TurboJPEG 2 does not tell; the frame header libjpeg reads does.
bool isSequential(const std::uint8_t *data, std::size_t size)
{
    jpeg_decompress_struct info{};
    HeaderErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.output_message = printNothing;
    volatile bool sequential = false; // read after a jump back
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        sequential = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && !info.progressive_mode;
    }
    jpeg_destroy_decompress(&info);
    return sequential;
}

} // namespace

JpegFrameDecoder::JpegFrameDecoder() : handle_(tjInitDecompress()) {}

JpegFrameDecoder::~JpegFrameDecoder()
{
    if (handle_)
        tjDestroy(static_cast<tjhandle>(handle_));
}

void JpegFrameDecoder::discardHandle()
{
    if (handle_)
        tjDestroy(static_cast<tjhandle>(handle_));
    handle_ = tjInitDecompress();
}

bool JpegFrameDecoder::plausibleFrame(const std::uint8_t *data, std::size_t size) const
{
    return handle_ && hasJpegEndMarker(data, size);
}

bool hasJpegEndMarker(const std::uint8_t *data, std::size_t size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    const std::size_t windowStart = size > endMarkerSearchWindow ? size - endMarkerSearchWindow : 2;
    for (std::size_t i = size - 1; i > windowStart; --i) {
        if (data[i] == 0xD9 && data[i - 1] == 0xFF)
            return true;
    }
    return false;
}

std::optional<JpegHeader> JpegFrameDecoder::readHeader(const std::uint8_t *data, std::size_t size)
{
    if (!plausibleFrame(data, size))
        return std::nullopt;
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(static_cast<tjhandle>(handle_), data, static_cast<unsigned long>(size), &width,
                            &height, &subsamp, &colorspace) != 0 ||
        !isCameraFrameSize(width, height) || !isSequential(data, size)) {
        discardHandle();
        return std::nullopt;
    }
    return JpegHeader{width, height, subsamplingFromTurbo(subsamp)};
}

bool JpegFrameDecoder::hasSize(const std::uint8_t *data, std::size_t size, int width, int height)
{
    const std::optional<JpegHeader> header = readHeader(data, size);
    return header && header->width == width && header->height == height;
}

void JpegFrameDecoder::scaledDecodeSize(int fullWidth, int fullHeight, int width, int height,
                                        int *scaledWidth, int *scaledHeight)
{
    *scaledWidth = fullWidth;
    *scaledHeight = fullHeight;
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    // The smallest factor at or below 1 whose result still covers the target.
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor factor = factors[i];
        if (factor.num > factor.denom)
            continue;
        const int w = TJSCALED(fullWidth, factor), h = TJSCALED(fullHeight, factor);
        if (w >= width && h >= height && std::int64_t(w) * h < std::int64_t(*scaledWidth) * *scaledHeight) {
            *scaledWidth = w;
            *scaledHeight = h;
        }
    }
}

QImage JpegFrameDecoder::decode(const std::uint8_t *data, std::size_t size)
{
    const std::optional<JpegHeader> header = readHeader(data, size);
    if (!header)
        return {};
    QImage image(header->width, header->height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    auto handle = static_cast<tjhandle>(handle_);
    if (tjDecompress2(handle, data, static_cast<unsigned long>(size), image.bits(), header->width,
                      int(image.bytesPerLine()), header->height, TJPF_BGRX, 0) != 0 &&
        !harmlessWarning(handle)) {
        discardHandle();
        return {};
    }
    return image;
}

QImage JpegFrameDecoder::decodeScaled(const std::uint8_t *data, std::size_t size, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() || !decodeScaledInto(data, size, image))
        return {};
    return image;
}

bool JpegFrameDecoder::decodeScaledInto(const std::uint8_t *data, std::size_t size, QImage &target)
{
    const int width = target.width(), height = target.height();
    if (target.isNull() || target.format() != QImage::Format_RGB32)
        return false;
    const std::optional<JpegHeader> header = readHeader(data, size);
    if (!header)
        return false;
    int scaledWidth = 0, scaledHeight = 0;
    scaledDecodeSize(header->width, header->height, width, height, &scaledWidth, &scaledHeight);

    auto handle = static_cast<tjhandle>(handle_);
    const bool direct = scaledWidth == width && scaledHeight == height;
    std::uint8_t *output = target.bits();
    int outputStride = int(target.bytesPerLine());
    if (!direct) {
        outputStride = scaledWidth * 4;
        scratch_.resize(std::size_t(outputStride) * scaledHeight);
        output = scratch_.data();
    }
    if (tjDecompress2(handle, data, static_cast<unsigned long>(size), output, scaledWidth, outputStride,
                      scaledHeight, TJPF_BGRX, previewDecodeFlags) != 0 &&
        !harmlessWarning(handle)) {
        discardHandle();
        return false;
    }
    if (!direct)
        return libyuv::ARGBScale(output, outputStride, scaledWidth, scaledHeight, target.bits(),
                                 int(target.bytesPerLine()), width, height, libyuv::kFilterBilinear) == 0;
    return true;
}

int JpegFrameDecoder::planeWidth(const JpegHeader &header, int plane)
{
    const int subsamp = turboSubsampling(header.subsampling);
    return subsamp < 0 ? -1 : tjPlaneWidth(plane, header.width, subsamp);
}

int JpegFrameDecoder::planeHeight(const JpegHeader &header, int plane)
{
    const int subsamp = turboSubsampling(header.subsampling);
    return subsamp < 0 ? -1 : tjPlaneHeight(plane, header.height, subsamp);
}

bool JpegFrameDecoder::decodeToPlanes(const std::uint8_t *data, std::size_t size, const JpegHeader &header,
                                      std::uint8_t *const planes[3], const int strides[3])
{
    if (!handle_ || turboSubsampling(header.subsampling) < 0)
        return false;
    auto handle = static_cast<tjhandle>(handle_);
    unsigned char *targets[3] = {planes[0], planes[1], planes[2]};
    int targetStrides[3] = {strides[0], strides[1], strides[2]};
    if (tjDecompressToYUVPlanes(handle, data, static_cast<unsigned long>(size), targets, header.width,
                                targetStrides, header.height, 0) != 0 &&
        !harmlessWarning(handle)) {
        discardHandle();
        return false;
    }
    return true;
}

std::optional<YuvPlanes> JpegFrameDecoder::decodeToYuvPlanes(const std::uint8_t *data, std::size_t size)
{
    const std::optional<JpegHeader> header = readHeader(data, size);
    if (!header || turboSubsampling(header->subsampling) < 0)
        return std::nullopt;
    YuvPlanes result;
    result.width = header->width;
    result.height = header->height;
    result.subsampling = header->subsampling;
    std::uint8_t *planes[3] = {nullptr, nullptr, nullptr};
    const int planeCount = header->subsampling == JpegSubsampling::Gray ? 1 : 3;
    for (int i = 0; i < planeCount; ++i) {
        result.planeWidths[i] = planeWidth(*header, i);
        result.planeHeights[i] = planeHeight(*header, i);
        if (result.planeWidths[i] <= 0 || result.planeHeights[i] <= 0)
            return std::nullopt;
        result.strides[i] = result.planeWidths[i];
        result.planes[i].resize(std::size_t(result.strides[i]) * result.planeHeights[i]);
        planes[i] = result.planes[i].data();
    }
    if (!decodeToPlanes(data, size, *header, planes, result.strides))
        return std::nullopt;
    return result;
}

} // namespace tarnel
