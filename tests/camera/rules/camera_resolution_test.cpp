/*
 * Tests how camera resolutions are shown, stored, parsed and offered. Each resolution goes through
 * title() and resolutionDefaultsValue(), and the stored text comes back through
 * parseResolutionDefaultsValue(); savedResolution() reads that text from the settings store.
 * Against a device's formats, deviceSupportsResolution() checks one resolution,
 * supportedResolutions() builds the list offered, and bestResolution() takes its head or a fixed
 * fallback. The tests build devices from MJPEG formats only.
 */
#include "app/camera/camera_resolution.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarnel
{

// gtest finds this through argument-dependent lookup, so it must stay in namespace tarnel;
// failures then print 1920x1080@30 instead of raw bytes.
void PrintTo(const CameraResolution &r, std::ostream *out)
{
    *out << r.width << "x" << r.height << "@" << r.fps;
}

namespace
{

CameraFormat format(std::int32_t width, std::int32_t height, std::vector<FrameRateRange> ranges)
{
    return CameraFormat{PixelFormat::MJPEG, width, height, std::move(ranges)};
}

CameraDevice deviceWith(std::vector<CameraFormat> formats)
{
    CameraDevice device;
    device.formats = std::move(formats);
    return device;
}

TEST(ResolutionText, TitleAndStoredForm)
{
    // The 4K tag goes only to 3840 × 2160, whatever the rate; 4096 × 2160 gets none.
    const std::vector<std::tuple<CameraResolution, QString, QString>> cases = {
        {{1920, 1080, 30}, "1920 \u00D7 1080 @ 30fps", "1920x1080@30"},
        {{3840, 2160, 30}, "3840 \u00D7 2160 @ 30fps 4K", "3840x2160@30"},
        {{3840, 2160, 60}, "3840 \u00D7 2160 @ 60fps 4K", "3840x2160@60"},
        {{4096, 2160, 30}, "4096 \u00D7 2160 @ 30fps", "4096x2160@30"},
        {{640, 480, 5}, "640 \u00D7 480 @ 5fps", "640x480@5"},
    };
    for (const auto &[resolution, title, stored] : cases) {
        EXPECT_EQ(resolution.title(), title);
        EXPECT_EQ(resolutionDefaultsValue(resolution), stored);
        EXPECT_EQ(parseResolutionDefaultsValue(stored), resolution);
    }
}

TEST(ResolutionText, ParsingAcceptsOnlyTheStoredShape)
{
    using R = CameraResolution;
    // The accepted cases show that repeated or leading and trailing separators are skipped, and
    // signs are taken. Exactly three numbers are needed, with no spaces, an uppercase X or a value
    // past the int range (2147483648).
    const std::vector<std::pair<QString, std::optional<R>>> cases = {
        {"1920x1080@30", R{1920, 1080, 30}},
        {"1920x1080@@30", R{1920, 1080, 30}},
        {"1920xx1080@30", R{1920, 1080, 30}},
        {"@1920x1080@30@", R{1920, 1080, 30}},
        {"0x0@0", R{0, 0, 0}},
        {"-640x+480@-5", R{-640, 480, -5}},
        {"1920X1080@30", std::nullopt},
        {"1920x1080", std::nullopt},
        {"1920x1080@30@60", std::nullopt},
        {" 1920x1080@30", std::nullopt},
        {"1920x1080@thirty", std::nullopt},
        {"1920x1080@30 ", std::nullopt},
        {"1920x1080x720@30", std::nullopt},
        {"1920x@30", std::nullopt},
        {"1920x1080@+", std::nullopt},
        {"1920x1080@2147483648", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseResolutionDefaultsValue(text), expected) << text.toStdString();
}

TEST(ResolutionText, SavedResolutionReadsTheSetting)
{
    QTemporaryDir config;
    // Points user-scope INI settings into the temporary folder so the test never reads or writes
    // the real configuration.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    auto defaults = openSettings();
    EXPECT_EQ(savedResolution(), std::nullopt);
    defaults->setValue(resolutionDefaultsKey, "1280x720@30");
    EXPECT_EQ(savedResolution(), (CameraResolution{1280, 720, 30}));
    // Text that does not parse reads as no saved resolution, not as a zero size.
    defaults->setValue(resolutionDefaultsKey, "garbage");
    EXPECT_EQ(savedResolution(), std::nullopt);
}

TEST(DeviceSupport, SizeMustMatchExactlyAndARangeMustContainTheRate)
{
    const CameraDevice device = deviceWith({
        format(1920, 1080, {{5, 15}, {25, 30}}),
        format(1280, 720, {{30.0000001, 60}}),
    });
    // The rate must fall inside a range, ends included, so 5 and 25 pass but 20 and 31 fail; 30 at
    // 1280 × 720 fails because 30.0000001 is just above it. Swapped sizes never match.
    const std::vector<std::pair<CameraResolution, bool>> cases = {
        {{1920, 1080, 30}, true},  {{1920, 1080, 25}, true},  {{1920, 1080, 5}, true},
        {{1920, 1080, 20}, false}, {{1920, 1080, 31}, false}, {{1080, 1920, 30}, false},
        {{1280, 720, 30}, false},  {{1280, 720, 60}, true},
    };
    for (const auto &[resolution, expected] : cases)
        EXPECT_EQ(deviceSupportsResolution(resolution, device), expected) << resolution.title().toStdString();
    EXPECT_FALSE(deviceSupportsResolution({1920, 1080, 30}, CameraDevice{}));
}

TEST(SupportedResolutions, CommonSizesWinInTheirOwnOrder)
{
    const CameraDevice device = deviceWith({
        format(800, 600, {{30, 30}}),
        format(1280, 720, {{30, 30}}),
        format(1920, 1080, {{5, 30}}),
    });
    // 800 × 600 is left out once any common size fits, and the common sizes come in their own
    // order, not the device's.
    const std::vector<CameraResolution> expected = {{1920, 1080, 30}, {1280, 720, 30}};
    EXPECT_EQ(supportedResolutions(device), expected);
    EXPECT_EQ(bestResolution(device), (CameraResolution{1920, 1080, 30}));
}

TEST(SupportedResolutions, DeviceOwnSizesWhenNoCommonOneFits)
{
    using R = CameraResolution;
    struct Case {
        const char *what;
        std::vector<CameraFormat> formats;
        std::vector<R> expected;
    };
    // The cases show how a rate is picked: 30 when a range contains it or none is given; otherwise
    // the range top, held to at most 60 and at least 1 and rounded half away, as 12.5 gives 13.
    // Among duplicate sizes the fastest is kept; sizes with a zero or negative side are dropped.
    // Sorting is by area, then rate: 768 × 1024 at 20 precedes 1024 × 768 at 10.
    const std::vector<Case> cases = {
        {"full HD at 15 only", {format(1920, 1080, {{15, 15}})}, {{1920, 1080, 15}}},
        {"top of 5-25", {format(800, 600, {{5, 25}})}, {{800, 600, 25}}},
        {"29.97 rounds up", {format(800, 600, {{29.97, 29.97}})}, {{800, 600, 30}}},
        {"contains 30", {format(800, 600, {{1, 120}})}, {{800, 600, 30}}},
        {"limited to 60", {format(800, 600, {{90, 120}})}, {{800, 600, 60}}},
        {"raised to 1", {format(800, 600, {{0.4, 0.4}})}, {{800, 600, 1}}},
        {"half rounds away", {format(800, 600, {{12.5, 12.5}})}, {{800, 600, 13}}},
        {"no ranges means 30", {format(800, 600, {})}, {{800, 600, 30}}},
        {"best range of several", {format(800, 600, {{5, 10}, {15, 20}})}, {{800, 600, 20}}},
        {"faster duplicate wins",
         {format(800, 600, {{15, 15}}), format(800, 600, {{25, 25}}), format(800, 600, {{20, 20}})},
         {{800, 600, 25}}},
        {"empty sizes skipped",
         {format(0, 600, {}), format(800, -1, {}), format(320, 240, {})},
         {{320, 240, 30}}},
        {"area then rate",
         {format(320, 240, {{30, 30}}), format(1024, 768, {{10, 10}}), format(768, 1024, {{20, 20}})},
         {{768, 1024, 20}, {1024, 768, 10}, {320, 240, 30}}},
        {"no formats", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(supportedResolutions(deviceWith(c.formats)), c.expected) << c.what;
}

TEST(SupportedResolutions, KeepsTheTenLargestDeviceSizes)
{
    std::vector<CameraFormat> formats;
    // Twelve widths, 100 through 1200; the two smallest, 100 and 200, must be dropped.
    for (std::int32_t step = 1; step <= 12; ++step)
        formats.push_back(format(100 * step, 100, {{15, 15}}));
    const auto offered = supportedResolutions(deviceWith(formats));
    ASSERT_EQ(offered.size(), 10u);
    EXPECT_EQ(offered.front(), (CameraResolution{1200, 100, 15}));
    EXPECT_EQ(offered.back(), (CameraResolution{300, 100, 15}));
}

TEST(SupportedResolutions, HugeSizesCompareWithoutOverflow)
{
    // 60000 × 60000 is 3.6 billion and 50000 × 50000 is 2.5 billion, both beyond a 32-bit int, so
    // areas must be compared in a wider type.
    const CameraDevice device =
        deviceWith({format(50000, 50000, {{10, 10}}), format(60000, 60000, {{10, 10}})});
    const std::vector<CameraResolution> expected = {{60000, 60000, 10}, {50000, 50000, 10}};
    EXPECT_EQ(supportedResolutions(device), expected);
}

TEST(SupportedResolutions, BestFallsBackTo720pWhenNothingIsUsable)
{
    EXPECT_EQ(bestResolution(deviceWith({format(0, 0, {})})), (CameraResolution{1280, 720, 30}));
}

} // namespace
} // namespace tarnel
