// The two probes as a user runs them, on a machine where the microscope is not attached.

#include "tool_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace tarnel::probes::testing
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Bounds on a child that hangs; a passing run takes a fraction of this.
constexpr int kPatienceMs = 20000;

// An id pair no device has, so that the run never depends on what is plugged in.
const std::vector<std::string> kAbsentDevice{"--vid", "0xFFFF", "--pid", "0xFFFE"};

// The usage goes to standard error and names the binary by the path it was run with. The
// "--seconds 60" placed before the help flag still gives an immediate exit with status 0 and
// nothing else printed.
TEST(PhotoProbeBinary, HelpWritesTheUsageToStandardErrorOnly)
{
    // Each spelling spawns its own child and is checked the same way.
    for (const char *help : {"--help", "-h"}) {
        ToolProcess probe(PHOTO_PROBE_PATH, {"--seconds", "60", help});
        ASSERT_TRUE(probe.started());
        EXPECT_EQ(probe.finish(kPatienceMs), 0);
        EXPECT_THAT(probe.outLines(), IsEmpty());
        EXPECT_EQ(probe.errText(), std::string("Usage: ") + PHOTO_PROBE_PATH +
                                       " [--vid 0x1b3f] [--pid 0x2002] [--seconds 30] [--debug]\n");
    }
}

// The absent id pair makes the open fail on every machine. The test pins exit status 2, two
// standard-output lines and an empty standard error. The status line shows seconds=5 for a
// requested 2.
TEST(PhotoProbeBinary, AMissingDeviceEndsWithNotFoundAndStatus2)
{
    std::vector<std::string> arguments = kAbsentDevice;
    arguments.insert(arguments.end(), {"--seconds", "2"});
    ToolProcess probe(PHOTO_PROBE_PATH, arguments);
    ASSERT_TRUE(probe.started());
    EXPECT_EQ(probe.finish(kPatienceMs), 2);
    EXPECT_THAT(probe.outLines(),
                ElementsAre("STATUS Starting photo endpoint probe VID_FFFF PID_FFFE seconds=5",
                            "ERROR Cannot open USB device VID_FFFF PID_FFFE: 0xe00002f0"));
    EXPECT_EQ(probe.errText(), "");
}

// Unlike the photo probe, this probe writes its usage to standard output under a fixed program
// name, not the path it was run with.
TEST(HidProbeBinary, HelpWritesTheUsageToStandardOutput)
{
    ToolProcess probe(HID_PROBE_PATH, {"--all", "--help"});
    ASSERT_TRUE(probe.started());
    EXPECT_EQ(probe.finish(kPatienceMs), 0);
    EXPECT_THAT(probe.outLines(), ElementsAre("Usage: TarnelHIDProbe [--all] [--vid 0x1B3F] [--pid 0x2002]"));
    EXPECT_EQ(probe.errText(), "");
}

// Waiting for the no-interface line first means SIGTERM arrives after that output is written, so
// all four lines can be compared exactly. The probe then ends with status 0 and a final stopped
// line.
TEST(HidProbeBinary, WithoutAMatchingDeviceItSaysSoAndStopsOnSigterm)
{
    ToolProcess probe(HID_PROBE_PATH, kAbsentDevice);
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.waitForLine("STATUS No standard HID interface found", kPatienceMs))
        << ::testing::PrintToString(probe.outLines());
    probe.sendSignal(SIGTERM);
    EXPECT_EQ(probe.finish(kPatienceMs), 0);
    EXPECT_THAT(
        probe.outLines(),
        ElementsAre("STATUS Monitoring HID devices matching VID_FFFF PID_FFFE. Press microscope Snap. Press "
                    "Control+C to stop.",
                    "STATUS HID matching device count: 0",
                    "STATUS No standard HID interface found for VID_FFFF PID_FFFE. If Snap is pressed and "
                    "nothing appears, it is not HID on macOS.",
                    "STATUS HID probe stopped."));
    EXPECT_EQ(probe.errText(), "");
}

// With --all, the device count and any events depend on the machine. So only the first and last
// lines are compared, and at least three lines are required.
TEST(HidProbeBinary, AllDevicesStopsOnSigint)
{
    ToolProcess probe(HID_PROBE_PATH, {"--all"});
    ASSERT_TRUE(probe.started());
    // This matches by prefix because the count after the colon varies.
    ASSERT_TRUE(probe.waitForLine("STATUS HID matching device count:", kPatienceMs));
    probe.sendSignal(SIGINT);
    EXPECT_EQ(probe.finish(kPatienceMs), 0);
    const std::vector<std::string> lines = probe.outLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(),
              "STATUS Monitoring ALL HID devices. Press Snap, keyboard keys, or mouse buttons. Press "
              "Control+C to stop.");
    EXPECT_EQ(lines.back(), "STATUS HID probe stopped.");
}

} // namespace
} // namespace tarnel::probes::testing
