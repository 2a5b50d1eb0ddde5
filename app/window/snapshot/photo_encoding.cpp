/*
 * Turns a snapshot picture into JPEG or PNG bytes in memory. pictureToRgb24 converts either the
 * picture's I420 planes or its RGB QImage into packed R, G, B rows. encodeJpeg skips that step
 * when it can, handing full-range planes or a 32-bit image straight to TurboJPEG. encodePng always
 * goes through the RGB rows and writePng, which feeds libpng row by row into a vector.
 */
#include "app/window/snapshot/photo_encoding.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <csetjmp>
#include <memory>

namespace tarnel
{
namespace
{

// Lets a unique_ptr own the compressor handle, so every return path of encodeJpeg releases it.
struct TurboJpegDeleter {
    void operator()(void *handle) const { tjDestroy(handle); }
};

// Copies TurboJPEG's output buffer into a vector and frees it.
std::optional<std::vector<std::uint8_t>> takeJpeg(int status, unsigned char *buffer, unsigned long size)
{
    // The buffer is freed on every path; the result stays empty unless the status is 0 and at
    // least one byte came out.
    std::optional<std::vector<std::uint8_t>> result;
    if (status == 0 && buffer && size > 0)
        result.emplace(buffer, buffer + size);
    tjFree(buffer);
    return result;
}

// Formats whose pixels are 32-bit words read as B, G, R, X in memory on little-endian machines,
// the layout TJPF_BGRX and libyuv's ARGB expect; other formats are converted first.
bool isRgb32(const QImage &image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// libpng's write callback: the io pointer is the output vector given to png_set_write_fn, and each
// chunk is appended to it.
void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng reports errors by longjmp; nothing with a destructor may live between setjmp and a
// libpng call, so the rows and the output are owned by the caller.
bool writePng(const std::vector<std::uint8_t> &rgb, int width, int height, const PngSettings &settings,
              std::vector<std::uint8_t> &out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when a later libpng call fails and jumps back here; both structs are
    // then destroyed, and the partial bytes in `out` are left for the caller to drop.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, settings.compressionLevel);
    // Adaptive lets libpng try every filter on each row; the other two settings fix one filter for
    // all rows.
    const int filters = settings.filters == PngSettings::Filters::Adaptive ? PNG_ALL_FILTERS
                        : settings.filters == PngSettings::Filters::Up     ? PNG_FILTER_UP
                                                                           : PNG_FILTER_PAETH;
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    if (settings.runLengthOnly)
        png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    // Rows are packed with no padding, 3 bytes per pixel: a 1920-wide picture has rows of 5760
    // bytes.
    const std::size_t stride = std::size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + stride * std::size_t(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

PhotoFormat photoFormatForExtension(const QString &extension)
{
    return extension == QLatin1String("png") ? PhotoFormat::Png : PhotoFormat::Jpeg;
}

std::vector<std::uint8_t> pictureToRgb24(const SnapshotPicture &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    // A null or empty picture gives an empty vector, which callers read as failure.
    if (picture.isNull() || w <= 0 || h <= 0)
        return {};
    // Sized in size_t so width times height does not overflow int; 3840 × 2160 needs 24,883,200
    // bytes.
    std::vector<std::uint8_t> rgb(std::size_t(w) * 3 * std::size_t(h));
    const int stride = w * 3;
    int status = -1;
    if (picture.i420) {
        // libyuv's RGB24 is B, G, R in memory; with U and V swapped and the mirrored matrix it
        // writes R, G, B. The chroma is interpolated, not repeated, as a JPEG decoder does.
        const I420Image &p = *picture.i420;
        // Full-range colour takes the JPEG matrix, otherwise BT.601 limited range; the Yvu
        // variants match the swapped U and V planes in the call below.
        const libyuv::YuvConstants *matrix =
            picture.fullRangeColor ? &libyuv::kYvuJPEGConstants : &libyuv::kYvuI601Constants;
        status = libyuv::I420ToRGB24MatrixFilter(p.y(), p.strideY(), p.v(), p.strideUV(), p.u(), p.strideUV(),
                                                 rgb.data(), stride, matrix, w, h, libyuv::kFilterBilinear);
    } else {
        // Other QImage formats are converted to RGB32 first, so libyuv always reads 32-bit pixels;
        // ARGBToRAW then writes R, G, B in memory.
        const QImage source =
            isRgb32(picture.rgb) ? picture.rgb : picture.rgb.convertToFormat(QImage::Format_RGB32);
        status = libyuv::ARGBToRAW(source.constBits(), static_cast<int>(source.bytesPerLine()), rgb.data(),
                                   stride, w, h);
    }
    if (status != 0)
        return {};
    return rgb;
}

std::optional<std::vector<std::uint8_t>> encodeJpeg(const SnapshotPicture &picture, int quality)
{
    if (picture.isNull())
        return std::nullopt;
    const std::unique_ptr<void, TurboJpegDeleter> handle(tjInitCompress());
    if (!handle)
        return std::nullopt;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const int w = picture.width();
    const int h = picture.height();
    // Limited-range I420 cannot take this path, because the planes are passed to TurboJPEG as they
    // are; it goes through RGB below.
    if (picture.i420 && picture.fullRangeColor) {
        // Already the JPEG's own full-range Y'CbCr 4:2:0: no colour conversion, no resampling.
        const I420Image &p = *picture.i420;
        const unsigned char *planes[3] = {p.y(), p.u(), p.v()};
        const int strides[3] = {p.strideY(), p.strideUV(), p.strideUV()};
        const int status = tjCompressFromYUVPlanes(handle.get(), planes, w, strides, h, TJSAMP_420, &buffer,
                                                   &size, quality, 0);
        return takeJpeg(status, buffer, size);
    }
    // A 32-bit QImage is compressed straight from its own rows, with bytesPerLine as the pitch, so
    // no copy is made.
    if (!picture.i420 && isRgb32(picture.rgb)) {
        const QImage &image = picture.rgb;
        const int status =
            tjCompress2(handle.get(), image.constBits(), w, static_cast<int>(image.bytesPerLine()), h,
                        TJPF_BGRX, &buffer, &size, TJSAMP_420, quality, 0);
        return takeJpeg(status, buffer, size);
    }
    // Everything else, whether limited-range I420 or another QImage format, is converted to packed
    // RGB first.
    const std::vector<std::uint8_t> rgb = pictureToRgb24(picture);
    if (rgb.empty())
        return std::nullopt;
    const int status =
        tjCompress2(handle.get(), rgb.data(), w, w * 3, h, TJPF_RGB, &buffer, &size, TJSAMP_420, quality, 0);
    return takeJpeg(status, buffer, size);
}

std::optional<std::vector<std::uint8_t>> encodePng(const SnapshotPicture &picture,
                                                   const PngSettings &settings)
{
    const std::vector<std::uint8_t> rgb = pictureToRgb24(picture);
    if (rgb.empty())
        return std::nullopt;
    std::vector<std::uint8_t> out;
    // Half the raw size is a guess for the compressed output; the vector still grows if the file
    // is larger.
    out.reserve(rgb.size() / 2);
    if (!writePng(rgb, picture.width(), picture.height(), settings, out))
        return std::nullopt;
    return out;
}

} // namespace tarnel
