#pragma once
// Photo files in memory: JPEG at quality 95 with TurboJPEG, PNG (lossless, 8-bit RGB) with
// libpng. A JPEG-decoded picture goes to the JPEG encoder as the Y'CbCr planes it already is,
// without a round trip through RGB.
//
// PNG settings, measured on the simulated microscope (bench/snapshot): the Paeth filter on
// every row with zlib's run-length strategy gives files within 1 % of libpng's defaults (4 %
// smaller on clean pictures) in 7 % to 50 % of the time; libspng at its defaults was no
// faster than libpng.
//
// Threads: pure functions; any thread (each call uses a TurboJPEG or libpng handle of its own).

#include "app/window/snapshot/snapshot_picture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnel
{

inline constexpr int photoJpegQuality = 95;

enum class PhotoFormat { Jpeg, Png };

// "png" exactly gives PNG; every other extension JPEG.
PhotoFormat photoFormatForExtension(const QString &extension);

// zlib level, row filters and zlib strategy for PNG; the defaults are the ones photos use.
struct PngSettings {
    enum class Filters { Adaptive, Up, Paeth }; // Adaptive: libpng's per-row choice of all five
    int compressionLevel = 6;
    Filters filters = Filters::Paeth;
    bool runLengthOnly = true; // zlib's Z_RLE: matches only at distance one (libpng default: off)
};

// The encoded file; none when the picture is null or the encoder fails.
std::optional<std::vector<std::uint8_t>> encodeJpeg(const SnapshotPicture &picture,
                                                    int quality = photoJpegQuality);
std::optional<std::vector<std::uint8_t>> encodePng(const SnapshotPicture &picture,
                                                   const PngSettings &settings = {});

// The picture as 8-bit R, G, B rows (3 × width bytes each), as PNG stores them; empty on failure.
std::vector<std::uint8_t> pictureToRgb24(const SnapshotPicture &picture);

} // namespace tarnel
