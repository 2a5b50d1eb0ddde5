/*
 * Drives runSnapReader against the fake USB device, pipe and uvcvideo driver, and compares every
 * output line, the fakes' markers included. Each test scripts reads or key events at offsets from
 * kStart and sets a stop time on the fake clock. The reader's own waits move the clock, and
 * reaching the stop clears the run flag, so the reader returns on the test thread. The cases cover
 * the asynchronous read chain and its completion codes, the synchronous fallback, the driver's
 * input device and the ways the photo source can be unavailable.
 */
#include "fake_clock.h"
#include "fake_usb.h"
#include "fake_uvc_driver.h"
#include "tools/buttons/snap_reader.h"

#include <gtest/gtest.h>

namespace tarnel::buttons::testing
{
namespace
{

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
constexpr std::int64_t kStart = 2'000'000;

const Bytes kPress{0x02, 0x01, 0x00, 0x01};
const Bytes kRelease{0x02, 0x01, 0x00, 0x00};

// Runs the reader on the test thread against a scripted device until the fake clock reaches `stopMs`
// (an offset from kStart, as are all scripted times).
class SnapReaderTest : public ::testing::Test
{
  protected:
    // Both interfaces are present by default, so the reader finds endpoint 0x85 unless a test
    // changes the list.
    SnapReaderTest() { script.interfaces = {microscopeVideoControl(), microscopeVideoStreaming()}; }

    // Turns offsets into absolute clock times, each with a success code.
    void read(const std::vector<std::pair<std::int64_t, Bytes>> &packets)
    {
        for (const auto &[at, bytes] : packets)
            script.pipe.reads.push_back({kStart + at, tool::kCodeSuccess, bytes});
    }

    // The device copies script here, so edits must come before run. lines() is taken in the return
    // statement before the local device is destroyed, so its "#device closed" marker never reaches
    // the result; claimedEndpoints is copied out for the same reason.
    Lines run(std::int64_t stopMs, bool debug = false)
    {
        FakeUsbDevice device(script, clock, output);
        clock.stopAt(kStart + stopMs);
        runSnapReader({&device, &driver, &output, &clock, debug}, running);
        claimedEndpoints = device.claimedEndpoints;
        return output.lines();
    }

    // Members are built in declaration order: running comes before clock, which keeps a pointer to
    // it, and clock comes before driver, which holds a reference to it.
    RunFlag running{true};
    FakeClock clock{&running, kStart};
    tool::RecordingLineOutput output; // the reader's lines and the fakes' "#" markers, in order
    FakeUvcDriver driver{clock};
    // The base that each run copies and that the table-driven tests copy and adjust.
    FakeDeviceScript script;
    std::vector<std::uint8_t> claimedEndpoints;
};

const char *const kOpened = "STATUS Photo interrupt endpoint opened: pipe=1 maxPacket=16 mode=async";
const char *const kSubmitted = "STATUS Photo async read submitted. Press physical Snap.";

// The press at 100 fires; the release at 300 falls inside the 700 ms hold-off and gives no line.
// The plain "#pipe released" shows the pending read was finished before the pipe went away.
TEST_F(SnapReaderTest, AsyncClickGivesOnePhotoAndStopsQuietly)
{
    read({{100, kPress}, {300, kRelease}});
    const Lines lines = run(1000);
    EXPECT_EQ(lines, (Lines{kOpened, kSubmitted, "EVENT PHOTO", "#pipe released"}));
    EXPECT_EQ(claimedEndpoints, (std::vector<std::uint8_t>{0x85}));
}

TEST_F(SnapReaderTest, AsyncReadsAreHundredBytesAndLongCompletionsDecodeAs128)
{
    // One 130-byte completion. With debug on, lines[2] is its dump, after the opened and submitted
    // lines, and it shows size=128.
    read({{100, Bytes(130, 0x11)}});
    const Lines lines = run(500, true);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with("RAW PHOTO result=0x00000000 size=128 11 11")) << lines[2];
    EXPECT_EQ(lines[3], "EVENT PHOTO");
}

TEST_F(SnapReaderTest, StopWithPendingReadAbortsItWithoutALine)
{
    // No reads are scripted, so runEvents only moves the clock until the stop at 600; the pending
    // read then ends with kCodeAborted and the pipe is released with nothing pending.
    const Lines lines = run(600, true);
    // Nothing arrived; the aborted completion carries a quiet code and no read is left behind.
    EXPECT_EQ(lines, (Lines{kOpened, kSubmitted, "#pipe released"}));
}

// Each case needs its own clock, output, driver and run flag, since a stopped flag and recorded
// lines cannot be reused; the fixture's script is copied for its interfaces. Timeout, abort and
// bad argument print nothing even with debug on, while a stall and an empty success are reported
// only with debug. The scripted abort arrives as an ordinary completion, not through
// abortAsyncRead.
TEST_F(SnapReaderTest, AsyncCompletionCodes)
{
    const std::string dump = "RAW PHOTO result=0x00000000 size=4 02 01 00 01";
    struct Case {
        const char *name;
        PlatformCode code;
        bool debug;
        Lines afterSubmitted; // up to the release of the pipe
    };
    const Case cases[] = {
        {"quiet timeout", tool::kCodeTimeout, true, {dump, "EVENT PHOTO"}},
        {"quiet abort", tool::kCodeAborted, true, {dump, "EVENT PHOTO"}},
        {"quiet bad argument", tool::kCodeBadArgument, true, {dump, "EVENT PHOTO"}},
        {"stall without debug", tool::kCodePipeStalled, false, {"EVENT PHOTO"}},
        {"stall with debug",
         tool::kCodePipeStalled,
         true,
         {"STATUS Photo async read returned 0xe000404f bytes=0", dump, "EVENT PHOTO"}},
        {"empty success with debug",
         tool::kCodeSuccess,
         true,
         {"STATUS Photo async read returned 0x00000000 bytes=0", dump, "EVENT PHOTO"}},
    };
    for (const Case &c : cases) {
        RunFlag caseRunning{true};
        FakeClock caseClock(&caseRunning, kStart);
        tool::RecordingLineOutput caseOutput;
        FakeUvcDriver caseDriver(caseClock);
        FakeDeviceScript caseScript = script;
        // The error, then a press: the chain of reads goes on after the error.
        caseScript.pipe.reads = {{kStart + 100, c.code, {}}, {kStart + 200, tool::kCodeSuccess, kPress}};
        FakeUsbDevice device(caseScript, caseClock, caseOutput);
        caseClock.stopAt(kStart + 1000);
        runSnapReader({&device, &caseDriver, &caseOutput, &caseClock, c.debug}, caseRunning);
        Lines expected{kOpened, kSubmitted};
        expected.insert(expected.end(), c.afterSubmitted.begin(), c.afterSubmitted.end());
        expected.push_back("#pipe released");
        EXPECT_EQ(caseOutput.lines(), expected) << c.name;
    }
}

// The only submission is refused, so no read is ever pending and the scripted press is never
// delivered. The reader prints the failure and waits for the stop without a submitted line.
TEST_F(SnapReaderTest, RefusedFirstReadIdlesUntilTheStop)
{
    script.pipe.submitCodes = {tool::kCodeNoDevice};
    read({{100, kPress}});
    EXPECT_EQ(run(1000),
              (Lines{kOpened, "STATUS Photo async initial read failed: 0xe00002c0", "#pipe released"}));
}

// The first press arrives, and the resubmission after it is refused. The press at 900 is never
// delivered, and the pipe is released at the stop.
TEST_F(SnapReaderTest, RefusedResubmitEndsTheChain)
{
    script.pipe.submitCodes = {tool::kCodeSuccess, tool::kCodeNoDevice};
    read({{100, kPress}, {900, kPress}});
    EXPECT_EQ(run(2000, true),
              (Lines{kOpened, kSubmitted, "RAW PHOTO result=0x00000000 size=4 02 01 00 01", "EVENT PHOTO",
                     "STATUS Photo async resubmit failed: 0xe00002c0", "#pipe released"}));
}

// prepareAsync fails, so every read goes through readSync. The press at 100 fires, the I/O error
// and the timeout print nothing without debug, and the release at 1000 fires because it comes 900
// ms after the press.
TEST_F(SnapReaderTest, SyncFallbackWhenAsyncCannotBeSetUp)
{
    script.pipe.prepareAsyncCode = tool::kCodeNoMemory;
    script.pipe.reads = {{kStart + 100, tool::kCodeSuccess, kPress},
                         {kStart + 150, tool::kCodeIOError, {}},
                         {kStart + 160, tool::kCodeTimeout, {}},
                         {kStart + 1000, tool::kCodeSuccess, kRelease}};
    EXPECT_EQ(run(2000),
              (Lines{kOpened,
                     "STATUS Photo async event source unavailable (0xe00002bd). Falling back to sync "
                     "interrupt reads.",
                     "EVENT PHOTO", "EVENT PHOTO", "#pipe released"}));
}

// Skips the opened and fallback lines. The I/O error and the empty success are printed and the
// abort is not; the empty success gives no photo.
TEST_F(SnapReaderTest, SyncDebugReportsLoudFailuresOnly)
{
    script.pipe.prepareAsyncCode = tool::kCodeNoMemory;
    script.pipe.reads = {{kStart + 100, tool::kCodeIOError, {}},
                         {kStart + 150, tool::kCodeAborted, {}},
                         {kStart + 400, tool::kCodeSuccess, {}}};
    const Lines lines = run(1000, true);
    EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
              (Lines{"STATUS Photo interrupt read returned 0xe00002ca",
                     "STATUS Photo interrupt read returned 0x00000000", "#pipe released"}));
}

// All 100 failures are scripted at kStart, so readSync returns them without moving the clock, and
// only the reader's pauses move time toward the stop at 1000. Five 200 ms pauses fit in that time,
// hence at most six reads. The count is read through the fixture's script because every copy
// shares that counter.
TEST_F(SnapReaderTest, FailingSyncReadsPauseInsteadOfSpinning)
{
    script.pipe.prepareAsyncCode = tool::kCodeNoMemory;
    for (int i = 0; i < 100; ++i)
        script.pipe.reads.push_back({kStart, tool::kCodeNoDevice, {}});
    run(1000);
    // Each failure comes back at once; the 200 ms pause after it is what paces the loop.
    EXPECT_LE(script.pipe.syncReadCount->load(), 6);
}

// No stop time is set, so the reader has to return by itself; the run flag staying true shows that
// no clock stop ended it. The first two cases print the same code, the unreadable descriptors
// print another, and each case gives exactly one line.
TEST_F(SnapReaderTest, NoSnapSourceSaysSoOnce)
{
    struct Case {
        const char *name;
        std::vector<UsbInterfaceInfo> interfaces;
        PlatformCode interfacesCode;
        const char *line;
    };
    const Case cases[] = {
        {"no interrupt endpoint",
         {microscopeVideoControl(0x05, false), microscopeVideoStreaming()},
         0,
         "STATUS Photo interrupt endpoint unavailable on Linux (0xe00002f0). Software Snap still works."},
        {"no video control interface",
         {microscopeVideoStreaming()},
         0,
         "STATUS Photo interrupt endpoint unavailable on Linux (0xe00002f0). Software Snap still works."},
        {"descriptors unreadable",
         {},
         tool::kCodeNoDevice,
         "STATUS Photo interrupt endpoint unavailable on Linux (0xe00002c0). Software Snap still works."},
    };
    for (const Case &c : cases) {
        RunFlag caseRunning{true};
        FakeClock caseClock(&caseRunning, kStart);
        tool::RecordingLineOutput caseOutput;
        FakeUvcDriver caseDriver(caseClock);
        FakeDeviceScript caseScript;
        caseScript.interfaces = c.interfaces;
        caseScript.interfacesCode = c.interfacesCode;
        FakeUsbDevice device(caseScript, caseClock, caseOutput);
        runSnapReader({&device, &caseDriver, &caseOutput, &caseClock, false}, caseRunning);
        EXPECT_EQ(caseOutput.lines(), Lines{c.line}) << c.name;
        EXPECT_TRUE(caseRunning.load()) << "the reader ends on its own: " << c.name;
    }
}

// A null device gives the unavailable line with its own code and nothing else.
TEST_F(SnapReaderTest, NoDeviceHandedOver)
{
    runSnapReader({nullptr, &driver, &output, &clock, false}, running);
    EXPECT_EQ(
        output.lines(),
        Lines{
            "STATUS Photo interrupt endpoint unavailable on Linux (0xe00002c2). Software Snap still works."});
}

// Claiming interface 0 is refused for exclusive access, so the reader follows the driver's input
// device. The press at 100 fires, the release at 300 is held off, the press at 2000 fires, and the
// release at 3100 fires 1100 ms later. The Failed event at 3200 ends the reader without a line. No
// pipe marker appears, because no pipe was created.
TEST_F(SnapReaderTest, DriverHeldEndpointIsFollowedOnTheButtonInputDevice)
{
    script.claimCodes[0] = tool::kCodeExclusiveAccess;
    driver.script.buttonInput = "/dev/input/event7";
    driver.script.videoNode = "/dev/video0";
    const ButtonKeyEvent press{ButtonKeyEvent::Kind::Press, 0}, release{ButtonKeyEvent::Kind::Release, 0};
    driver.script.keys = {{kStart + 100, press},
                          {kStart + 300, release},
                          {kStart + 2000, press},
                          {kStart + 3100, release},
                          {kStart + 3200, {ButtonKeyEvent::Kind::Failed, tool::kCodeNoDevice}},
                          {kStart + 4000, press}};
    // The failure ends the reader: the press after it is never read.
    EXPECT_EQ(
        run(5000, false),
        (Lines{
            "STATUS Photo interrupt endpoint is read by the uvcvideo driver. Following Snap on input device "
            "/dev/input/event7.",
            "EVENT PHOTO", "EVENT PHOTO", "EVENT PHOTO"}));
}

// Opening the input device is refused for lack of privilege. The first line names the device path
// and a rules file, and the second is the unavailable line carrying the open's code.
TEST_F(SnapReaderTest, ButtonInputWithoutPermissionNamesTheFix)
{
    script.claimCodes[0] = tool::kCodeExclusiveAccess;
    driver.script.buttonInput = "/dev/input/event7";
    driver.script.openInputCode = tool::kCodeNotPrivileged;
    const Lines lines = run(1000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("STATUS No permission to open /dev/input/event7.")) << lines[0];
    EXPECT_NE(lines[0].find("70-tarnel.rules"), std::string::npos);
    EXPECT_EQ(
        lines[1],
        "STATUS Photo interrupt endpoint unavailable on Linux (0xe00002c1). Software Snap still works.");
}

// With the endpoint held and no input device found, the reader reports the same code as when no
// interrupt endpoint exists.
TEST_F(SnapReaderTest, DriverHeldEndpointWithoutInputDeviceIsUnavailable)
{
    script.claimCodes[0] = tool::kCodeExclusiveAccess;
    EXPECT_EQ(run(1000),
              Lines{"STATUS Photo interrupt endpoint unavailable on Linux (0xe00002f0). Software Snap "
                    "still works."});
}

} // namespace
} // namespace tarnel::buttons::testing
