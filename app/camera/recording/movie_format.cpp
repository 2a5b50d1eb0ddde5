/*
 * Free functions for the fixed recording format: the container from the file extension, its muxer
 * name, a bit rate from the picture area, and an even-sided movie size from a frame. None of them
 * keeps state.
 */
#include "app/camera/recording/movie_format.h"

#include <filesystem>

namespace tarnel
{

MovieContainer movieContainerForExtension(std::string_view extension)
{
    // Lowers ASCII letters only, so the check does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // Only the two letters are lowered; the digit has no case.
    return extension.size() == 3 && lower(extension[0]) == 'm' && lower(extension[1]) == 'p' &&
                   extension[2] == '4'
               ? MovieContainer::Mpeg4
               : MovieContainer::QuickTime;
}

MovieContainer movieContainerForPath(const std::string &path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1); // the leading dot
    return movieContainerForExtension(extension);
}

const char *muxerName(MovieContainer container)
{
    return container == MovieContainer::Mpeg4 ? "mp4" : "mov";
}

std::int64_t movieAverageBitRate(int width, int height)
{
    constexpr std::int64_t minimumBitRate = 8'000'000;
    // The product is taken in 64 bits. For example, 1920 x 1080 x 4 = 8,294,400 bit/s, while 640 x
    // 480 x 4 = 1,228,800 is raised to the 8,000,000 floor.
    return std::max(std::int64_t(width) * height * 4, minimumBitRate);
}

MovieSize movieSizeForFrame(int frameWidth, int frameHeight, int rotationDegrees)
{
    // & ~1 clears the lowest bit, so 1281 x 721 becomes 1280 x 720 before any quarter-turn swap.
    MovieSize size{frameWidth & ~1, frameHeight & ~1};
    if (isQuarterTurn(rotationDegrees))
        std::swap(size.width, size.height);
    return size;
}

} // namespace tarnel
