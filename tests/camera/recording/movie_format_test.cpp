/*
 * Checks the pure helpers that choose a movie's container from its path or extension, its average
 * bit rate from its pixel count, and its encoded size from a camera frame and its rotation.
 */
#include "app/camera/recording/movie_format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarnel
{
namespace
{

// Only the last extension of the file name counts, in any case: "a.mp4.mov" ends in mov,
// "/v.mp4/a" has no extension in its file name, and anything other than mp4, including mkv or
// none, gives QuickTime.
TEST(MovieFormat, ContainerFollowsTheLowerCasedExtension)
{
    struct Case {
        const char *path;
        MovieContainer expected;
    } cases[] = {
        {"/v/a.mp4", MovieContainer::Mpeg4},     {"/v/a.MP4", MovieContainer::Mpeg4},
        {"/v/a.Mp4", MovieContainer::Mpeg4},     {"/v/a.mov", MovieContainer::QuickTime},
        {"/v/a.MOV", MovieContainer::QuickTime}, {"/v/a.mkv", MovieContainer::QuickTime},
        {"/v/a", MovieContainer::QuickTime},     {"/v/a.mp4.mov", MovieContainer::QuickTime},
        {"/v.mp4/a", MovieContainer::QuickTime},
    };
    for (const Case &c : cases)
        EXPECT_EQ(movieContainerForPath(c.path), c.expected) << c.path;
    // An empty extension goes to QuickTime as well.
    EXPECT_EQ(movieContainerForExtension(""), MovieContainer::QuickTime);
}

TEST(MovieContainerChoice, OnlyMp4SelectsMpeg4)
{
    const std::vector<std::pair<std::string, MovieContainer>> cases = {
        {"mp4", MovieContainer::Mpeg4},     {"MP4", MovieContainer::Mpeg4},
        {"mov", MovieContainer::QuickTime}, {"MOV", MovieContainer::QuickTime},
        {"", MovieContainer::QuickTime},    {"mkv", MovieContainer::QuickTime},
    };
    for (const auto &[extension, expected] : cases)
        EXPECT_EQ(movieContainerForExtension(extension), expected) << extension;
}

// Four bits per pixel, but never below 8,000,000: 1920 x 1080 = 2,073,600 pixels x 4 = 8,294,400,
// while 1280 x 720 gives 3,686,400 and is raised to the floor.
TEST(MovieFormat, BitRateIsFourBitsPerPixelWithAFloor)
{
    EXPECT_EQ(movieAverageBitRate(1280, 720), 8'000'000);
    EXPECT_EQ(movieAverageBitRate(640, 480), 8'000'000);
    EXPECT_EQ(movieAverageBitRate(1920, 1080), 8'294'400);
    EXPECT_EQ(movieAverageBitRate(3840, 2160), 33'177'600);
}

TEST(MovieFormat, SizeSwapsForQuarterTurnsAndDropsOddEdges)
{
    EXPECT_EQ(movieSizeForFrame(1920, 1080, 0), (MovieSize{1920, 1080}));
    // A quarter turn either way swaps width and height; a half turn keeps them.
    EXPECT_EQ(movieSizeForFrame(1920, 1080, 90), (MovieSize{1080, 1920}));
    EXPECT_EQ(movieSizeForFrame(1920, 1080, 180), (MovieSize{1920, 1080}));
    EXPECT_EQ(movieSizeForFrame(1920, 1080, 270), (MovieSize{1080, 1920}));
    // Odd edges are rounded down to even, so 1921 x 1081 becomes 1920 x 1080.
    EXPECT_EQ(movieSizeForFrame(1921, 1081, 0), (MovieSize{1920, 1080}));
}

} // namespace
} // namespace tarnel
