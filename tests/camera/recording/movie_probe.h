#pragma once
// Reads a recorded movie back with libavformat/libavcodec, decoding every frame, so tests
// check what a player would see.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnel::test
{

struct DecodedPicture {
    double ptsSeconds = 0;
    bool keyFrame = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luma; // width x height, tightly packed
    std::uint8_t lumaAt(int x, int y) const { return luma[std::size_t(y) * width + x]; }
};

struct MovieProbe {
    std::string majorBrand; // "qt  " for QuickTime, "isom" for MPEG-4
    std::string codecName;
    int profile = -1;
    int width = 0;
    int height = 0;
    double durationSeconds = 0;
    std::vector<DecodedPicture> pictures;
    std::vector<std::string> topLevelBoxes; // "ftyp", "moov", "moof", ... in file order
};

// Absent when the file cannot be opened or holds no video stream.
std::optional<MovieProbe> probeMovie(const std::string &path, bool keepLuma = false);

} // namespace tarnel::test
