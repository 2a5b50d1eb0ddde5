/*
 * Runs the whole button tool, runButtonHelper, against a fake USB bus, a fake uvcvideo driver and
 * a fake clock. All output lands in one RecordingLineOutput, where the fakes' "#" markers
 * interleave with the tool's lines. The run helper drives a run on the test thread until the clock
 * clears the run flag at a set fake time. The runUntil helper puts the tool on a second thread and
 * clears the flag itself once the awaited lines appear. The tests cover open failures and their
 * exit code of 2, device lookup, shutdown order, the photo switch, and the fallback to the kernel
 * driver's video and input nodes.
 */
#include "fake_clock.h"
#include "fake_usb.h"
#include "fake_uvc_driver.h"
#include "tools/buttons/button_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace tarnel::buttons::testing
{
namespace
{

using Lines = std::vector<std::string>;
// Fake time starts here in milliseconds; scripted events are given as kStart plus an offset, and
// entries at time 0 lie before the start.
constexpr std::int64_t kStart = 3'000'000;

// Bus 1, port 2 gives location 0x01200000 and device address 12. Bus 3, port 4 gives 0x03400000
// and address 14, the /dev/bus/usb/003/014 the permission test expects. The default ids are the
// ones the tool looks for when given none.
UsbDeviceEntry microscopeAt(std::uint8_t bus, std::uint8_t port, std::uint16_t vendor = 0x1B3F,
                            std::uint16_t product = 0x2002)
{
    UsbDeviceEntry entry;
    entry.vendorId = vendor;
    entry.productId = product;
    entry.address = {bus, std::uint8_t(port + 10), {port}};
    entry.locationId = (std::uint32_t(bus) << 24) | (std::uint32_t(port) << 20);
    return entry;
}

// The whole tool against scripted seams; the fake clock clears the run flag at stopMs, as SIGTERM
// would. Both threads move the fake time, so a run ends in an instant of real time.
class ButtonHelperTest : public ::testing::Test
{
  protected:
    ButtonHelperTest()
    {
        bus.device.interfaces = {microscopeVideoControl(), microscopeVideoStreaming()};
        bus.device.controlTimeline = {{0, {tool::kCodeSuccess, {0x31, 0x00}}}};
    }

    // Runs on the calling thread; the fake clock clears running once fake time reaches kStart +
    // stopMs.
    int run(std::vector<const char *> arguments, std::int64_t stopMs = 2000)
    {
        arguments.insert(arguments.begin(), "TarnelUSBButtons");
        const CommandLine commandLine = parseCommandLine(int(arguments.size()), arguments.data());
        clock.stopAt(kStart + stopMs);
        return runButtonHelper(commandLine.options, {bus, driver, clock, output}, running);
    }

    // With the Snap reader on its own thread, fake time runs in both threads; this stops the tool once
    // the awaited lines have appeared, as a SIGTERM would.
    int runUntil(std::vector<const char *> arguments, const Lines &awaited)
    {
        arguments.insert(arguments.begin(), "TarnelUSBButtons");
        const CommandLine commandLine = parseCommandLine(int(arguments.size()), arguments.data());
        int status = -1;
        // Status is written on the tool thread and read only after the join.
        std::thread tool([&] {
            status = runButtonHelper(commandLine.options, {bus, driver, clock, output}, running);
        });
        // A missing line fails the test but does not stop the loop, so the tool is still told to
        // stop and joined.
        for (const std::string &line : awaited)
            EXPECT_TRUE(output.waitForLine([&](const std::string &got) { return got == line; }, 10000))
                << line;
        running = false;
        tool.join();
        return status;
    }

    Lines lines() const { return output.lines(); }
    // Returns the line count when the line is absent, so EXPECT_LT(indexOf(x), size) checks that x
    // appeared.
    std::ptrdiff_t indexOf(const std::string &line) const
    {
        const Lines all = lines();
        return std::find(all.begin(), all.end(), line) - all.begin();
    }

    // Members are built in declaration order: the clock takes running, and the bus and driver take
    // the clock and output, so those must stay declared earlier.
    RunFlag running{true};
    FakeClock clock{&running, kStart};
    tool::RecordingLineOutput output; // the tool's lines and the fakes' "#" markers, in order
    FakeUsbBus bus{clock, output};
    FakeUvcDriver driver{clock};
};

// Each case builds its own fakes, so its list and open codes never reach the fixture's bus. A
// location of 0x00000000 is printed when none was given.
TEST_F(ButtonHelperTest, CannotOpenGivesTheErrorLineAndExitTwo)
{
    struct Case {
        const char *name;
        PlatformCode listCode;
        PlatformCode openCode;
        std::vector<UsbDeviceEntry> entries;
        std::vector<const char *> arguments;
        const char *error;
    };
    const Case cases[] = {
        {"no USB subsystem",
         tool::kCodeNotFound,
         0,
         {},
         {},
         "ERROR Cannot open USB device VID_1B3F PID_2002 location=0x00000000: 0xe00002f0"},
        {"no microscope",
         0,
         0,
         {microscopeAt(1, 1, 0x046D, 0x0825)},
         {},
         "ERROR Cannot open USB device VID_1B3F PID_2002 location=0x00000000: 0xe00002f0"},
        {"wrong location",
         0,
         0,
         {microscopeAt(1, 2)},
         {"--location", "0x01300000"},
         "ERROR Cannot open USB device VID_1B3F PID_2002 location=0x01300000: 0xe00002f0"},
        {"busy",
         0,
         tool::kCodeExclusiveAccess,
         {microscopeAt(1, 2)},
         {},
         "ERROR Cannot open USB device VID_1B3F PID_2002 location=0x00000000: 0xe00002c5"},
        {"gone while opening",
         0,
         tool::kCodeNoDevice,
         {microscopeAt(1, 2)},
         {"--pid", "0x2002"},
         "ERROR Cannot open USB device VID_1B3F PID_2002 location=0x00000000: 0xe00002c0"},
    };
    for (const Case &c : cases) {
        RunFlag caseRunning{true};
        FakeClock caseClock(&caseRunning, kStart);
        tool::RecordingLineOutput caseOutput;
        FakeUsbBus caseBus(caseClock, caseOutput);
        FakeUvcDriver caseDriver(caseClock);
        caseBus.listCode = c.listCode;
        caseBus.openCode = c.openCode;
        caseBus.entries = c.entries;
        std::vector<const char *> arguments = c.arguments;
        arguments.insert(arguments.begin(), "TarnelUSBButtons");
        const CommandLine commandLine = parseCommandLine(int(arguments.size()), arguments.data());
        const int status =
            runButtonHelper(commandLine.options, {caseBus, caseDriver, caseClock, caseOutput}, caseRunning);
        EXPECT_EQ(status, 2) << c.name;
        const Lines got = caseOutput.lines();
        // Only the starting line and the error line are allowed.
        ASSERT_EQ(got.size(), 2u) << c.name;
        EXPECT_TRUE(got[0].starts_with("STATUS Starting USB button helper")) << c.name;
        EXPECT_EQ(got[1], c.error) << c.name;
    }
}

TEST_F(ButtonHelperTest, PermissionFailureNamesTheNodeAndTheFixBeforeTheError)
{
    bus.entries = {microscopeAt(3, 4)};
    bus.openCode = tool::kCodeNotPrivileged;
    EXPECT_EQ(run({}), 2);
    const Lines got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[1].starts_with("STATUS No permission to open /dev/bus/usb/003/014.")) << got[1];
    EXPECT_NE(got[1].find("70-tarnel.rules"), std::string::npos);
    EXPECT_EQ(got[2], "ERROR Cannot open USB device VID_1B3F PID_2002 location=0x00000000: 0xe00002c1");
}

// Index 0 has other ids, so the first run opens the first match at index 1. Location 0x02300000 is
// bus 2, port 3, at index 2.
TEST_F(ButtonHelperTest, LookupTakesTheFirstMatchInPlatformOrderOrTheGivenLocation)
{
    bus.entries = {microscopeAt(1, 1, 0x046D, 0x0825), microscopeAt(1, 2), microscopeAt(2, 3)};
    EXPECT_EQ(run({"--photo", "0"}, 100), 0);
    EXPECT_EQ(bus.openedIndices, (std::vector<std::size_t>{1}));

    // The previous run's clock cleared the flag, so it is set again before the next run.
    running = true;
    bus.openedIndices.clear();
    EXPECT_EQ(run({"--photo", "0", "--location", "0x02300000"}, 200), 0);
    EXPECT_EQ(bus.openedIndices, (std::vector<std::size_t>{2}));

    running = true;
    bus.openedIndices.clear();
    // A vendor id wider than 16 bits still ends at the 1B3F device at index 1.
    EXPECT_EQ(run({"--photo", "0", "--vid", "0x11B3F"}, 300), 0);
    EXPECT_EQ(bus.openedIndices, (std::vector<std::size_t>{1}));
}

TEST_F(ButtonHelperTest, RunsBothButtonsAndStopsInOrder)
{
    bus.entries = {microscopeAt(1, 2)};
    bus.device.controlTimeline = {{0, {tool::kCodeSuccess, {0x31, 0x00}}},
                                  {kStart + 400, {tool::kCodeSuccess, {0x33, 0x00}}}};
    bus.device.pipe.reads = {{kStart + 100, tool::kCodeSuccess, {0x02, 0x01, 0x00, 0x01}}};
    EXPECT_EQ(runUntil({}, {"EVENT PHOTO", "EVENT ZOOM_IN"}), 0);

    const Lines got = lines();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0],
              "STATUS Starting USB button helper VID_1B3F PID_2002 location=0x00000000 poll=50ms photo=1");
    EXPECT_EQ(got[1], "STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control.");
    EXPECT_EQ(got[2], "STATUS Zoom buttons polled with raw UVC GET_CUR requests (unit 5, selector 2).");
    EXPECT_LT(indexOf("STATUS Photo interrupt endpoint opened: pipe=1 maxPacket=16 mode=async"),
              std::ptrdiff_t(got.size()));
    // The reader is done with its pipe before the device closes, and the stop line comes last.
    EXPECT_LT(indexOf("#pipe released"), indexOf("#device closed"));
    EXPECT_EQ(got.back(), "STATUS USB button helper stopped.");
    EXPECT_EQ(got[got.size() - 2], "#device closed");
}

TEST_F(ButtonHelperTest, PhotoOffStartsNoReader)
{
    bus.entries = {microscopeAt(1, 2)};
    // A read is scripted at kStart + 100, yet with --photo 0 no Photo line may appear at all.
    bus.device.pipe.reads = {{kStart + 100, tool::kCodeSuccess, {0x02, 0x01, 0x00, 0x01}}};
    EXPECT_EQ(run({"--photo", "0"}, 1000), 0);
    for (const std::string &line : lines())
        EXPECT_EQ(line.find("Photo"), std::string::npos) << line;
    EXPECT_EQ(lines().back(), "STATUS USB button helper stopped.");
}

TEST_F(ButtonHelperTest, DriverBoundMicroscopeUsesTheDriverPaths)
{
    bus.entries = {microscopeAt(1, 2)};
    // With a kernel driver on video control and the claim of interface 0 refused, the tool turns
    // to the uvcvideo paths. Zoom is read through the extension unit timeline on /dev/video0, and
    // Snap comes as a key press on /dev/input/event3.
    bus.device.kernelDriverOnVideoControl = true;
    bus.device.claimCodes[0] = tool::kCodeExclusiveAccess;
    bus.device.interfaces = {microscopeVideoControl(0x06), microscopeVideoStreaming()};
    driver.script.videoNode = "/dev/video0";
    driver.script.buttonInput = "/dev/input/event3";
    driver.script.extensionUnitTimeline = {{0, {tool::kCodeSuccess, {0x31, 0x00}}},
                                           {kStart + 500, {tool::kCodeSuccess, {0x32, 0x00}}}};
    driver.script.keys = {{kStart + 300, {ButtonKeyEvent::Kind::Press, 0}}};
    EXPECT_EQ(runUntil({}, {"EVENT PHOTO", "EVENT ZOOM_OUT"}), 0);
    const Lines got = lines();
    EXPECT_EQ(got[2],
              "STATUS Zoom buttons polled through the uvcvideo driver: extension unit 5 on /dev/video0.");
    EXPECT_LT(
        indexOf("STATUS Photo interrupt endpoint is read by the uvcvideo driver. Following Snap on input "
                "device /dev/input/event3."),
        std::ptrdiff_t(got.size()));
    EXPECT_EQ(got.back(), "STATUS USB button helper stopped.");
}

} // namespace
} // namespace tarnel::buttons::testing
