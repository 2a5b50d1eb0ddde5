/*
 * Table-driven checks that parseHidProbeOptions reads the arguments left to right into allDevices,
 * vendorId, productId and showUsage, plus an exact-text check of the usage line.
 */
#include "tools/probes/hid/hid_probe_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnel::probes
{
namespace
{

struct HidOptionsCase {
    std::vector<const char *> arguments;
    bool allDevices;
    int vendorId;
    int productId;
    bool showUsage;
};

// Lets gtest name a failing case by its argument list.
void PrintTo(const HidOptionsCase &c, std::ostream *os)
{
    *os << "{";
    for (const char *argument : c.arguments)
        *os << " " << argument;
    *os << " }";
}

class HidProbeOptionsTest : public ::testing::TestWithParam<HidOptionsCase>
{
};

TEST_P(HidProbeOptionsTest, ReadsLeftToRight)
{
    const HidOptionsCase &c = GetParam();
    const HidProbeOptions options = parseHidProbeOptions(c.arguments);
    EXPECT_EQ(options.allDevices, c.allDevices);
    EXPECT_EQ(options.vendorId, c.vendorId);
    EXPECT_EQ(options.productId, c.productId);
    EXPECT_EQ(options.showUsage, c.showUsage);
}

// The cases show that the defaults are 0x1B3F and 0x2002, and that a lone --vid leaves the product
// id at its default. They also show that decimal 8194 is 0x2002 and that an unknown option is
// ignored. In the last case, --all before --help still takes effect, but --vid 1 after it leaves
// the vendor id at its default.
INSTANTIATE_TEST_SUITE_P(
    Cases, HidProbeOptionsTest,
    ::testing::Values(HidOptionsCase{{}, false, 0x1B3F, 0x2002, false},
                      HidOptionsCase{{"--vid", "0x1B3F", "--pid", "0x2002"}, false, 0x1B3F, 0x2002, false},
                      HidOptionsCase{{"--all", "--vid", "0x046d"}, true, 0x046D, 0x2002, false},
                      // No check: an unreadable id is 0; a value-less option at the end is skipped.
                      HidOptionsCase{{"--vid", "abc", "--pid"}, false, 0, 0x2002, false},
                      HidOptionsCase{{"--pid", "8194", "--what"}, false, 0x1B3F, 0x2002, false},
                      HidOptionsCase{{"--all", "--help", "--vid", "1"}, true, 0x1B3F, 0x2002, true}));

TEST(HidProbeUsage, IsTheFixedText)
{
    // The text must match byte for byte, including the trailing newline.
    EXPECT_STREQ(kHidProbeUsage, "Usage: TarnelHIDProbe [--all] [--vid 0x1B3F] [--pid 0x2002]\n");
}

} // namespace
} // namespace tarnel::probes
