#pragma once
// The fixed format of recorded movies: container by file extension, H.264 High profile in
// 4:2:0, a bit rate that grows with the picture, the picture size taken from the first frame.

#include "app/camera/view_geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnel
{

// The container a recording file is written in; the recorder maps it to a muxer.
enum class MovieContainer { QuickTime, Mpeg4 };

// "mp4" in any letter case gives MPEG-4; every other extension (also none) QuickTime.
MovieContainer movieContainerForExtension(std::string_view extension);
// The same rule applied to the extension of a file path.
MovieContainer movieContainerForPath(const std::string &path);
// The libavformat muxer name of a container: "mp4" or "mov".
const char *muxerName(MovieContainer container);

// W x H x 4 bit/s, but never less than 8,000,000.
std::int64_t movieAverageBitRate(int width, int height);

struct MovieSize {
    int width = 0;
    int height = 0;
    bool operator==(const MovieSize &) const = default;
};

// The movie size for a camera frame of w x h: swapped for a quarter turn. 4:2:0 needs even
// sides, so an odd side loses its last pixel row or column.
MovieSize movieSizeForFrame(int frameWidth, int frameHeight, int rotationDegrees);

} // namespace tarnel
