/*
 * Checks command-line parsing through what it produces: the starting line built from the parsed
 * options, the help and debug flags, the 16-bit vendor value and the exact usage text. Each case
 * parses a fresh argument list, so options never carry from one case to the next.
 */
#include "tools/buttons/helper_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnel::buttons
{
namespace
{

// arguments arrives by value, so the program name can be put in front as argv[0] without touching
// the caller's list.
CommandLine parse(std::vector<const char *> arguments)
{
    arguments.insert(arguments.begin(), "TarnelUSBButtons");
    return parseCommandLine(int(arguments.size()), arguments.data());
}

struct StartingCase {
    std::vector<const char *> arguments;
    const char *startingText;
};

TEST(HelperCommandLine, StartingLineFollowsTheOptions)
{
    // The expectations pin down each rule. Poll values below 20 rise to 20, and unparsable ones
    // keep 50. --vid reads hex, decimal 6975 and octal 015477 alike, all 0x1B3F. "12abc" keeps its
    // leading 12, shown as 000C. --photo 7 prints 1, while a bad later --photo keeps the earlier
    // 0. A bad later --location gives 0, not the earlier value. 0x1FFFFFFFF is held at 0xFFFFFFFF.
    // Unknown options and stray words are skipped.
    const StartingCase cases[] = {
        {{}, "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--poll-ms", "5"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=20ms photo=1"},
        {{"--poll-ms", "20"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=20ms photo=1"},
        {{"--poll-ms", "21"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=21ms photo=1"},
        {{"--poll-ms", "-7"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=20ms photo=1"},
        {{"--poll-ms", "abc"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--vid", "0x1b3f"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--vid", "6975"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--vid", "015477"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--vid", "0x11B3F"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--vid", "0x046d", "--pid", "0x0825"},
         "Starting USB button helper VID_046D PID_0825 location=0x00000000 poll=50ms photo=1"},
        {{"--vid", "zz", "--pid", "0x10"},
         "Starting USB button helper VID_1B3F PID_0010 location=0x00000000 poll=50ms photo=1"},
        {{"--pid", "12abc"},
         "Starting USB button helper VID_1B3F PID_000C location=0x00000000 poll=50ms photo=1"},
        {{"--vid"}, "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--photo", "0"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=0"},
        {{"--photo", "7"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--photo", "0", "--photo", "x"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=0"},
        {{"--location", "0x01230000"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x01230000 poll=50ms photo=1"},
        {{"--location", "0x01230000", "--location", "junk"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1"},
        {{"--location", "0x1FFFFFFFF"},
         "Starting USB button helper VID_1B3F PID_2002 location=0xFFFFFFFF poll=50ms photo=1"},
        {{"--unknown", "--poll-ms", "100", "extra"},
         "Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=100ms photo=1"},
    };
    for (const StartingCase &c : cases) {
        const CommandLine commandLine = parse(c.arguments);
        EXPECT_FALSE(commandLine.helpRequested);
        // The failure message names only a case's first argument, so cases that share it are told
        // apart by their expected text.
        EXPECT_EQ(startingText(commandLine.options), c.startingText)
            << "arguments: " << (c.arguments.empty() ? "(none)" : c.arguments.front());
    }
}

// The starting line shows 1B3F for 0x11B3F, and vendor16 keeps the same low 16 bits, so matching
// uses the value that is printed.
TEST(HelperCommandLine, VendorAboveSixteenBitsMatchesOnItsLowBits)
{
    EXPECT_EQ(parse({"--vid", "0x11B3F"}).options.vendor16(), 0x1B3F);
}

TEST(HelperCommandLine, DebugAndHelp)
{
    EXPECT_TRUE(parse({"--debug"}).options.debug);
    EXPECT_FALSE(parse({}).options.debug);
    // -h and --help take effect wherever they stand, including after other options and their
    // values.
    EXPECT_TRUE(parse({"--vid", "0x1", "--debug", "-h"}).helpRequested);
    EXPECT_TRUE(parse({"--poll-ms", "30", "--help"}).helpRequested);
    // A value is taken as the value even when it looks like an option.
    EXPECT_FALSE(parse({"--vid", "--help"}).helpRequested);
}

TEST(HelperCommandLine, UsageTextIsExact)
{
    // Compares the whole text, protocol lines and final newline included, so any change to the
    // wording has to be repeated here.
    EXPECT_EQ(
        usageText("./TarnelUSBButtons"),
        "Usage: ./TarnelUSBButtons [--vid 0x1b3f] [--pid 0x2002] [--location 0x12345678] [--poll-ms 50] "
        "[--photo 1] [--debug]\nstdout protocol:\n  EVENT ZOOM_IN\n  EVENT ZOOM_OUT\n  EVENT PHOTO\n"
        "  RAW ZOOM 31 00 / 32 00 / 33 00\n  STATUS ...\n");
}

} // namespace
} // namespace tarnel::buttons
