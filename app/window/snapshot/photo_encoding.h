#pragma once
// Photo files in memory: JPEG at quality 95 with TurboJPEG, PNG (lossless, 8-bit RGB) with
// libpng. A JPEG-decoded picture goes to the JPEG encoder as the Y'CbCr planes it already is,
// without a round trip through RGB.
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

// zlib level and row filters for PNG; the defaults are the ones the photos use.
struct PngSettings {
    int compressionLevel = 6;
    bool adaptiveFilters = true; // libpng's per-row choice; false: "Up" on every row
};

// The encoded file; none when the picture is null or the encoder fails.
std::optional<std::vector<std::uint8_t>> encodeJpeg(const SnapshotPicture &picture,
                                                    int quality = photoJpegQuality);
std::optional<std::vector<std::uint8_t>> encodePng(const SnapshotPicture &picture,
                                                   const PngSettings &settings = {});

// The picture as 8-bit R, G, B rows (3 × width bytes each), as PNG stores them; empty on failure.
std::vector<std::uint8_t> pictureToRgb24(const SnapshotPicture &picture);

} // namespace tarnel
