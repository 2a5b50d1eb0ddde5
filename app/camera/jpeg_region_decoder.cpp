#include "app/camera/jpeg_region_decoder.h"

#include "app/camera/frame_geometry.h"
#include "app/camera/jpeg_frame_decoder.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace tarnel
{

namespace
{

constexpr int bytesPerPixel = 4;

// libjpeg reports a fatal error by calling error_exit, which must not return; it jumps back to
// the decode call. Warnings mean a garbled picture, except the stray bytes before a marker
// that cheap cameras often send: those still give a whole, correct picture.
struct JumpingErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JumpingErrorManager *>(info->err)->jump, 1);
}

void jumpOnHarmfulWarning(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA)
        std::longjmp(reinterpret_cast<JumpingErrorManager *>(info->err)->jump, 1);
}

void printNothing(j_common_ptr) {}

} // namespace

struct JpegRegionDecoder::State {
    jpeg_decompress_struct info{};
    JumpingErrorManager errors{};
    std::vector<std::uint8_t> buffer; // the decoded columns when they are wider than asked
    std::vector<JSAMPROW> rows;

    // Points `rows` at `height` rows of `stride` bytes from `target`, or from `buffer` when
    // there is no target. Null when memory runs out: nothing may be thrown past libjpeg's state.
    std::uint8_t *pointRows(std::uint8_t *target, int stride, int height) noexcept
    {
        try {
            if (!target) {
                buffer.resize(std::size_t(stride) * height);
                target = buffer.data();
            }
            rows.resize(std::size_t(height));
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        for (int row = 0; row < height; ++row)
            rows[std::size_t(row)] = target + std::size_t(stride) * row;
        return target;
    }
};

JpegRegionDecoder::JpegRegionDecoder() : state_(std::make_unique<State>())
{
    jpeg_decompress_struct &info = state_->info;
    info.err = jpeg_std_error(&state_->errors.base);
    state_->errors.base.error_exit = jumpOnError;
    state_->errors.base.emit_message = jumpOnHarmfulWarning;
    state_->errors.base.output_message = printNothing;
    if (setjmp(state_->errors.jump)) {
        state_.reset(); // out of memory at creation: every decode fails
        return;
    }
    jpeg_create_decompress(&info);
}

JpegRegionDecoder::~JpegRegionDecoder()
{
    if (state_)
        jpeg_destroy_decompress(&state_->info);
}

JpegRegionDecoder::Pixels JpegRegionDecoder::decode(const std::uint8_t *data, std::size_t size,
                                                    PixelSize frameSize, int dctScale,
                                                    const PixelRect &scaledRegion, std::uint8_t *target,
                                                    int targetStride)
{
    if (!state_ || !hasJpegEndMarker(data, size) || dctScale < 1 || dctScale > dctScaleDenominator ||
        scaledRegion.x < 0 || scaledRegion.y < 0 || scaledRegion.width <= 0 || scaledRegion.height <= 0)
        return {};
    State &state = *state_;
    jpeg_decompress_struct &info = state.info;

    // Nothing with a destructor is made below and nothing below throws: a jump back here
    // skips no C++ frame, and no local is read after one.
    if (setjmp(state.errors.jump)) {
        jpeg_abort_decompress(&info);
        return {};
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || int(info.image_width) != frameSize.width ||
        int(info.image_height) != frameSize.height || frameSize.width > maxCameraFrameSide ||
        frameSize.height > maxCameraFrameSide || jpeg_has_multiple_scans(&info)) {
        jpeg_abort_decompress(&info);
        return {};
    }
    info.scale_num = unsigned(dctScale);
    info.scale_denom = unsigned(dctScaleDenominator);
    info.out_color_space = JCS_EXT_BGRX;
    // The method picks the full-size IDCT only (the reduced sizes have their own). At full size
    // the preview shows the sensor's own pixels, where the fast IDCT visibly smears fine detail
    // of a high-quality frame. The plain chroma upsampling looks the same and costs less.
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = FALSE;
    jpeg_calc_output_dimensions(&info);
    if (std::int64_t(scaledRegion.x) + scaledRegion.width > info.output_width ||
        std::int64_t(scaledRegion.y) + scaledRegion.height > info.output_height) {
        jpeg_abort_decompress(&info);
        return {};
    }
    jpeg_start_decompress(&info);

    // libjpeg widens the columns outward to whole iMCUs.
    JDIMENSION left = JDIMENSION(scaledRegion.x), columns = JDIMENSION(scaledRegion.width);
    if (columns < info.output_width)
        jpeg_crop_scanline(&info, &left, &columns);
    const int skipLeft = scaledRegion.x - int(left);
    const bool direct = target && skipLeft == 0 && int(columns) == scaledRegion.width;
    const int stride = direct ? targetStride : int(columns) * bytesPerPixel;
    std::uint8_t *const first = state.pointRows(direct ? target : nullptr, stride, scaledRegion.height);
    if (!first) {
        jpeg_abort_decompress(&info);
        return {};
    }

    if (scaledRegion.y > 0 &&
        jpeg_skip_scanlines(&info, JDIMENSION(scaledRegion.y)) != JDIMENSION(scaledRegion.y)) {
        jpeg_abort_decompress(&info);
        return {};
    }
    const JDIMENSION end = JDIMENSION(scaledRegion.y + scaledRegion.height);
    while (info.output_scanline < end) {
        const JDIMENSION done = info.output_scanline - JDIMENSION(scaledRegion.y);
        if (jpeg_read_scanlines(&info, &state.rows[done], end - info.output_scanline) == 0) {
            jpeg_abort_decompress(&info);
            return {};
        }
    }
    // The rows below are not needed; dropping the decode keeps the source and error manager.
    jpeg_abort_decompress(&info);
    return Pixels{first + std::size_t(skipLeft) * bytesPerPixel, stride};
}

} // namespace tarnel
