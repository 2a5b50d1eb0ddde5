/*
 * Table-driven checks that parsePhotoProbeOptions reads the ids, the duration and the flags left
 * to right, plus an exact-text check of the usage line built from the program path.
 */
#include "tools/probes/photo/photo_probe_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnel::probes
{
namespace
{

struct OptionsCase {
    std::vector<const char *> arguments;
    int vendorId;
    int productId;
    int seconds;
    bool debug;
    bool showUsage;
};

// Lets gtest name a failing case by its argument list.
void PrintTo(const OptionsCase &c, std::ostream *os)
{
    *os << "{";
    for (const char *argument : c.arguments)
        *os << " " << argument;
    *os << " }";
}

class PhotoProbeOptionsTest : public ::testing::TestWithParam<OptionsCase>
{
};

TEST_P(PhotoProbeOptionsTest, ReadsLeftToRight)
{
    const OptionsCase &c = GetParam();
    const PhotoProbeOptions options = parsePhotoProbeOptions(c.arguments);
    EXPECT_EQ(options.vendorId, c.vendorId);
    EXPECT_EQ(options.productId, c.productId);
    EXPECT_EQ(options.seconds, c.seconds);
    EXPECT_EQ(options.debug, c.debug);
    EXPECT_EQ(options.showUsage, c.showUsage);
}

// The defaults are 0x1B3F, 0x2002 and 30 seconds. A value too large for strtol still becomes 180,
// and -4 becomes 5. The octal 015477 is 6975, which is 0x1B3F, and the decimal 8194 is 0x2002.
// Unlike the HID probe, an unreadable --pid leaves the default in place rather than 0, and --bogus
// is skipped. In the help cases, --debug before --help still applies, but --seconds 90 after it
// does not; -h acts like --help.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoProbeOptionsTest,
    ::testing::Values(
        OptionsCase{{}, 0x1B3F, 0x2002, 30, false, false},
        // Duration: below 6 becomes 5, above 179 becomes 180, and the limits hold as given.
        OptionsCase{{"--seconds", "2"}, 0x1B3F, 0x2002, 5, false, false},
        OptionsCase{{"--seconds", "600"}, 0x1B3F, 0x2002, 180, false, false},
        OptionsCase{{"--seconds", "60"}, 0x1B3F, 0x2002, 60, false, false},
        OptionsCase{{"--seconds", "6"}, 0x1B3F, 0x2002, 6, false, false},
        OptionsCase{{"--seconds", "179"}, 0x1B3F, 0x2002, 179, false, false},
        OptionsCase{{"--seconds", "-4"}, 0x1B3F, 0x2002, 5, false, false},
        OptionsCase{{"--seconds", "99999999999999999999"}, 0x1B3F, 0x2002, 180, false, false},
        // An unreadable or missing value leaves the default; other options keep 30.
        OptionsCase{{"--seconds", "abc"}, 0x1B3F, 0x2002, 30, false, false},
        OptionsCase{{"--debug", "--seconds"}, 0x1B3F, 0x2002, 30, true, false},
        // strtol base 0: hexadecimal, octal and decimal give the same id.
        OptionsCase{{"--vid", "0x1b3f"}, 0x1B3F, 0x2002, 30, false, false},
        OptionsCase{{"--vid", "015477", "--pid", "8194"}, 0x1B3F, 0x2002, 30, false, false},
        OptionsCase{{"--vid", "0x046d", "--pid", "0x0825", "--debug"}, 0x046D, 0x0825, 30, true, false},
        OptionsCase{{"--pid", "zz", "--bogus", "--seconds", "12"}, 0x1B3F, 0x2002, 12, false, false},
        // Help stops reading at once, wherever it stands.
        OptionsCase{{"--debug", "--help", "--seconds", "90"}, 0x1B3F, 0x2002, 30, true, true},
        OptionsCase{{"-h"}, 0x1B3F, 0x2002, 30, false, true}));

TEST(PhotoProbeUsage, NamesTheProgram)
{
    // The program path is printed exactly as given, and the example vendor id is written in
    // lowercase.
    EXPECT_EQ(photoProbeUsage("/usr/bin/TarnelPhotoProbe"),
              "Usage: /usr/bin/TarnelPhotoProbe [--vid 0x1b3f] [--pid 0x2002] [--seconds 30] [--debug]\n");
}

} // namespace
} // namespace tarnel::probes
