/*
 * Drives ZoomPoller against fake USB and fake driver devices on a fake clock, checking which
 * EVENT, RAW and STATUS lines each read sequence yields. The fixture turns a timeline of control
 * answers into a scripted device, wraps it in the raw GET_CUR control and runs the poller every 50
 * ms until the clock stops it. Later tests call pollOnce step by step, pick the route with
 * chooseZoomControl, or read the driver-backed controls directly. Across the tests, 0x33 0x00
 * yields ZOOM_IN, 0x32 0x00 yields ZOOM_OUT, and 0x31 0x00 or any other pair yields no event.
 */
#include "fake_clock.h"
#include "fake_usb.h"
#include "fake_uvc_driver.h"
#include "tools/buttons/zoom_control.h"
#include "tools/buttons/zoom_poller.h"

#include <gtest/gtest.h>

namespace tarnel::buttons::testing
{
namespace
{

using Lines = std::vector<std::string>;
// All fixture timelines are offsets from this time, at which the fake clock starts.
constexpr std::int64_t kStart = 1'000'000;

// Builds a successful read that returns the two control bytes b0 and b1.
UsbReadResult answer(std::uint8_t b0, std::uint8_t b1)
{
    return {tool::kCodeSuccess, {b0, b1}};
}

// The raw route against a device whose control value follows a timeline (offsets from kStart),
// polled every 50 ms until `untilMs`.
class ZoomPollTest : public ::testing::Test
{
  protected:
    // Each timeline entry answers from its offset on until the next entry takes over; the run ends
    // once the clock reaches untilMs after kStart.
    Lines poll(std::map<std::int64_t, UsbReadResult> timeline, std::int64_t untilMs, bool debug = false)
    {
        FakeDeviceScript script;
        // Clears whatever the script holds to begin with, so only the given entries answer.
        script.controlTimeline.clear();
        for (auto &[at, result] : timeline)
            script.controlTimeline[kStart + at] = result;
        FakeUsbDevice device(script, clock, log);
        RawUsbZoomControl control(device);
        ZoomPoller poller(control, output, clock, debug);
        // The clock was built with the address of running, the flag the poller loop watches, so
        // stopping it at this time is what ends poller.run.
        clock.stopAt(kStart + untilMs);
        poller.run(50, running);
        // Copied out because device is a local that goes away when this call returns.
        requests = device.requests;
        return output.lines();
    }

    // Declared before clock because clock is initialised with its address, and members initialise
    // in declaration order.
    RunFlag running{true};
    FakeClock clock{&running, kStart};
    tool::RecordingLineOutput output;
    tool::RecordingLineOutput log;
    std::vector<UsbControlRequest> requests;
};

TEST_F(ZoomPollTest, SendsUvcGetCurForUnitFiveSelectorTwo)
{
    poll({{0, answer(0x31, 0)}}, 100);
    ASSERT_FALSE(requests.empty());
    const UsbControlRequest &request = requests.front();
    // Per UVC, 0xA1 is a class request to an interface that reads from the device and 0x81 is
    // GET_CUR; selector 2 sits in the high byte of wValue and unit 5 in the high byte of wIndex,
    // above interface 0.
    EXPECT_EQ(request.requestType, 0xA1);
    EXPECT_EQ(request.request, 0x81);
    EXPECT_EQ(request.value, 0x0200);
    EXPECT_EQ(request.index, 0x0500);
    EXPECT_EQ(request.length, 2);
}

TEST_F(ZoomPollTest, HeldButtonGivesOneEventAndAFreshPressAnother)
{
    // Idle, Zoom+ held for two seconds, idle, Zoom+ again well after 300 ms.
    const Lines lines =
        poll({{0, answer(0x31, 0)}, {100, answer(0x33, 0)}, {2100, answer(0x31, 0)}, {2500, answer(0x33, 0)}},
             3000);
    // The press at 100 gives the first event; holding 0x33 until 2100 adds none, and the press at
    // 2500 comes 2400 ms after that event, well past 300 ms.
    EXPECT_EQ(lines, (Lines{"EVENT ZOOM_IN", "EVENT ZOOM_IN"}));
}

// Zoom+ at 0 emits; Zoom- at 150 falls within 300 ms of that event, and since a held value adds no
// event, nothing after the interval brings it back.
TEST_F(ZoomPollTest, ZoomEventsShareOneThreeHundredMillisecondInterval)
{
    // Zoom- 150 ms after Zoom+ is dropped, and stays dropped while the value holds.
    EXPECT_EQ(poll({{0, answer(0x33, 0)}, {150, answer(0x32, 0)}}, 1500), (Lines{"EVENT ZOOM_IN"}));
}

TEST_F(ZoomPollTest, OppositeDirectionAfterTheIntervalCounts)
{
    // Zoom- exactly 300 ms after ZOOM_IN still counts, so the interval ends at 300 inclusive.
    EXPECT_EQ(poll({{0, answer(0x33, 0)}, {300, answer(0x32, 0)}}, 1000),
              (Lines{"EVENT ZOOM_IN", "EVENT ZOOM_OUT"}));
}

TEST_F(ZoomPollTest, OtherValuesGiveNoEvent)
{
    // 0x33 with second byte 0x01 matches neither direction: both bytes must match.
    EXPECT_EQ(poll({{0, answer(0x33, 0x01)}}, 500), Lines{});
}

TEST_F(ZoomPollTest, DebugPrintsEveryChangeOnce)
{
    const Lines lines =
        poll({{0, answer(0x31, 0)}, {100, answer(0x33, 0x01)}, {400, answer(0x32, 0)}}, 1000, true);
    // Each changed pair is printed once in RAW form, the first read included; 0x33 0x01 gives no
    // event, and the RAW line for 0x32 0x00 comes before its event.
    EXPECT_EQ(lines, (Lines{"RAW ZOOM 31 00", "RAW ZOOM 33 01", "RAW ZOOM 32 00", "EVENT ZOOM_OUT"}));
}

TEST_F(ZoomPollTest, FailuresAreReportedAtMostOnceEvery2001Milliseconds)
{
    const Lines lines = poll({{0, {tool::kCodeIOError, {}}}}, 4500);
    // With polls every 50 ms, those at 0, 2050 and 4100 are the first at least 2001 ms after the
    // previous report, so the constant failure gives three lines within 4500 ms.
    EXPECT_EQ(lines, (Lines(3, "STATUS Zoom UVC GET_CUR failed: 0xe00002ca")));
}

TEST_F(ZoomPollTest, FailureLeavesThePreviousValueAlone)
{
    // 33 00, a failure, 33 00 again: still the same press.
    const Lines lines =
        poll({{0, answer(0x33, 0)}, {100, {tool::kCodeTimeout, {}}}, {200, answer(0x33, 0)}}, 1000);
    // The failure at 100 keeps the last good value, so 0x33 0x00 at 200 is no new press and gives
    // no second event.
    EXPECT_EQ(lines, (Lines{"EVENT ZOOM_IN", "STATUS Zoom UVC GET_CUR failed: 0xe00002d6"}));
}

TEST(ZoomPollFailureReport, BoundaryIs2001Milliseconds)
{
    struct Step {
        std::int64_t atMs;
        bool reported;
    };
    // Reports come at 0, 2001 and 4002; 2001 is reported only 1 ms after the failure at 2000, so
    // the gap counts from the last report, and 2000 and 4001 stay silent.
    const Step steps[] = {{0, true}, {2000, false}, {2001, true}, {4001, false}, {4002, true}};
    RunFlag running{true};
    FakeClock clock(&running, 0);
    tool::RecordingLineOutput output, log;
    FakeDeviceScript script;
    script.controlTimeline = {{0, {tool::kCodePipeStalled, {}}}};
    FakeUsbDevice device(script, clock, log);
    RawUsbZoomControl control(device);
    ZoomPoller poller(control, output, clock, false);
    std::size_t reports = 0;
    for (const Step &step : steps) {
        clock.advanceTo(step.atMs);
        // pollOnce does a single read outside the 50 ms loop, so the clock steps alone decide each
        // outcome.
        poller.pollOnce();
        const std::size_t now = output.lines().size();
        // A line added since the previous step means this poll reported.
        EXPECT_EQ(now > reports, step.reported) << "at " << step.atMs;
        reports = now;
    }
}

// Which route polls, by what the driver holds and what unit 5 is.
struct RouteCase {
    const char *name;
    bool driverBound;
    // The descriptor subtype given to unit 5 in the fake video control interface; the status texts
    // show 0x06 taken as an extension unit and 0x05 as a processing unit.
    std::uint8_t unitSubtype;
    std::optional<std::string> videoNode;
    // The code the fake driver returns when the node is opened; 0 lets it open.
    PlatformCode openCode;
    Lines statusTexts;
};

TEST(ZoomControlRoute, ChosenByTheKernelDriverAndTheUnitKind)
{
    // Only a bound driver with a node that opens and unit 5 of subtype 0x06 or 0x05 leads to a
    // driver route; every other case falls back to raw GET_CUR requests with a reason, and the
    // processing-unit route adds a caching warning.
    const RouteCase cases[] = {
        {"no driver",
         false,
         0x06,
         "/dev/video0",
         0,
         {"Zoom buttons polled with raw UVC GET_CUR requests (unit 5, selector 2)."}},
        {"extension unit",
         true,
         0x06,
         "/dev/video0",
         0,
         {"Zoom buttons polled through the uvcvideo driver: extension unit 5 on /dev/video0."}},
        {"processing unit",
         true,
         0x05,
         "/dev/video2",
         0,
         {"Zoom buttons polled through the uvcvideo driver: brightness control on /dev/video2.",
          "The driver may keep this control's value cached on this device; Zoom+/Zoom- presses can then go "
          "unnoticed."}},
        {"no node",
         true,
         0x06,
         std::nullopt,
         0,
         {"Zoom buttons polled with raw UVC GET_CUR requests: the uvcvideo driver holds the camera but no "
          "video "
          "node was found."}},
        {"unit 5 a terminal",
         true,
         0x03,
         "/dev/video0",
         0,
         {"Zoom buttons polled with raw UVC GET_CUR requests: the uvcvideo driver holds the camera and unit "
          "5 is "
          "no control unit it exposes."}},
        {"node refused",
         true,
         0x06,
         "/dev/video0",
         tool::kCodeNotPrivileged,
         {"Zoom buttons polled with raw UVC GET_CUR requests: cannot open /dev/video0 (0xe00002c1)."}},
    };
    for (const RouteCase &c : cases) {
        RunFlag running{true};
        FakeClock clock(&running, 0);
        tool::RecordingLineOutput log;
        FakeDeviceScript script;
        script.kernelDriverOnVideoControl = c.driverBound;
        script.interfaces = {microscopeVideoControl(c.unitSubtype), microscopeVideoStreaming()};
        FakeUsbDevice device(script, clock, log);
        FakeUvcDriver driver(clock);
        driver.script.videoNode = c.videoNode;
        driver.script.openVideoCode = c.openCode;
        const ZoomControlChoice choice = chooseZoomControl(device, driver);
        EXPECT_EQ(choice.statusTexts, c.statusTexts) << c.name;
        // Every case, fallbacks included, must still yield a control to poll.
        EXPECT_NE(choice.source, nullptr) << c.name;
    }
}

TEST(ZoomControlRoute, DriverRoutesReadTheSamePair)
{
    RunFlag running{true};
    FakeClock clock(&running, 0);
    tool::RecordingLineOutput log;
    FakeUvcDriver driver(clock);
    // These timelines use absolute times on a clock that starts at 0.
    driver.script.extensionUnitTimeline = {{0, {tool::kCodeSuccess, {0x33, 0x00}}}};
    driver.script.brightnessTimeline = {
        {0, {tool::kCodeSuccess, 0x32}}, {10, {tool::kCodeSuccess, 0x1234}}, {20, {tool::kCodeIOError, 0}}};

    DriverExtensionUnitZoomControl extensionUnit(driver.openVideoNode("/dev/video0").value);
    EXPECT_EQ(extensionUnit.read().bytes, (std::array<std::uint8_t, 2>{0x33, 0x00}));

    DriverBrightnessZoomControl brightness(driver.openVideoNode("/dev/video0").value);
    // The brightness value 0x32 comes back as two little-endian bytes, low byte first.
    EXPECT_EQ(brightness.read().bytes, (std::array<std::uint8_t, 2>{0x32, 0x00}));
    clock.advanceTo(10);
    // 0x1234 splits into 0x34 followed by 0x12.
    EXPECT_EQ(brightness.read().bytes, (std::array<std::uint8_t, 2>{0x34, 0x12}));
    clock.advanceTo(20);
    // A failed read carries the driver's code through unchanged.
    EXPECT_EQ(brightness.read().code, tool::kCodeIOError);
}

TEST(ZoomControlRoute, BrightnessRoutePollsZoomEvents)
{
    RunFlag running{true};
    FakeClock clock(&running, 0);
    tool::RecordingLineOutput output;
    FakeUvcDriver driver(clock);
    driver.script.brightnessTimeline = {{0, {tool::kCodeSuccess, 0x31}}, {200, {tool::kCodeSuccess, 0x33}}};
    DriverBrightnessZoomControl control(driver.openVideoNode("/dev/video0").value);
    ZoomPoller poller(control, output, clock, false);
    clock.stopAt(1000);
    poller.run(50, running);
    // 0x31 and then 0x33 at 200 ms give the same single ZOOM_IN that the raw route would give.
    EXPECT_EQ(output.lines(), (Lines{"EVENT ZOOM_IN"}));
}

} // namespace
} // namespace tarnel::buttons::testing
