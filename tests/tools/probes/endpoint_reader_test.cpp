/*
 * Runs runEndpointReader on the test's own thread against a scripted fake endpoint and clock,
 * checking the lines it writes and the reads it issues. The fixture sets up interface 0 with
 * interrupt endpoint 0x85 and claims it; each test scripts the packets or failures the endpoint
 * returns, then run() calls the reader until its end time, checks and strips the leading
 * Monitoring status line, and returns the rest. Two parameterised suites cover which packets count
 * as a press and how far apart two presses must be; the other tests pin the read parameters, the
 * run flag, error reporting and the pause after a failed read.
 */
#include "tools/probes/photo/endpoint_reader.h"

#include "fake_probe_usb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnel::probes
{
namespace
{

using ::testing::ElementsAre;
using testing::failureAfter;
using testing::FakeProbeClock;
using testing::FakeProbeUsbDevice;
using ::testing::IsEmpty;
using testing::packetAfter;

constexpr std::uint8_t kSnapEndpoint = 0x85;
// The packet cases show a press must begin with exactly these four bytes, while more bytes may
// follow.
const std::vector<std::uint8_t> kPress{0x02, 0x01, 0x00, 0x01};

// One reader on interface 0, endpoint 5, run on the test's thread until its end time.
class EndpointReaderTest : public ::testing::Test
{
  protected:
    EndpointReaderTest()
    {
        ProbeInterface interface {
            0, 0x0E, 0x01, 0x00,
            {
                {
                    kSnapEndpoint, kTransferTypeInterrupt, 16, 8
                }
            }
        };
        device.interfaceList.interfaces.push_back(interface);
        device.claimInterface(0);
    }

    std::vector<std::string> run(bool debug = false, std::int64_t durationMs = 2000)
    {
        // Pipe 1, endpoint number 5 and maxPacket 16 match the interface built in the constructor,
        // which is what the Monitoring line below must echo.
        const EndpointReaderArgs args{&device, 0, 0x0E, 0x01, 1, 5, 16, debug};
        // The end time counts from the fake clock's current time, so durationMs is the reader's
        // whole run.
        const ReaderShared shared{out, clock, running, clock.nowMs() + durationMs};
        runEndpointReader(args, shared);
        std::vector<std::string> lines = out.lines();
        // Even a run that never reads writes the Monitoring line first.
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            EXPECT_EQ(lines.front(),
                      "STATUS Monitoring interface=0 class=0x0E subclass=0x01 pipe=1 endpoint=0x85 "
                      "maxPacket=16");
            lines.erase(lines.begin());
        }
        return lines;
    }

    FakeProbeClock clock;
    FakeProbeUsbDevice device{clock};
    tool::RecordingLineOutput out;
    std::atomic<int> running{1};
};

struct PacketCase {
    std::vector<std::uint8_t> packet;
    std::vector<std::string> lines;
};

// Names a case by its packet length in test output instead of printing the raw bytes.
void PrintTo(const PacketCase &c, std::ostream *os)
{
    *os << c.packet.size() << " bytes";
}

class EndpointReaderPacketTest : public EndpointReaderTest, public ::testing::WithParamInterface<PacketCase>
{
};

TEST_P(EndpointReaderPacketTest, DumpsEveryPacketAndReportsOnlyTheExactPress)
{
    device.script(kSnapEndpoint, {packetAfter(10, GetParam().packet)});
    EXPECT_EQ(run(), GetParam().lines);
}

// Only packets that begin with exactly 02 01 00 01 add an EVENT after their RAW dump; a trailing
// byte is allowed, while a changed byte or a three-byte packet gives only the RAW line.
INSTANTIATE_TEST_SUITE_P(
    Packets, EndpointReaderPacketTest,
    ::testing::Values(
        PacketCase{{0x02, 0x01, 0x00, 0x01},
                   {"RAW PHOTO_IF0_EP85 size=4 02 01 00 01", "EVENT PHOTO interface=0 endpoint=0x85"}},
        PacketCase{{0x02, 0x01, 0x00, 0x01, 0xAA},
                   {"RAW PHOTO_IF0_EP85 size=5 02 01 00 01 AA", "EVENT PHOTO interface=0 endpoint=0x85"}},
        PacketCase{{0x02, 0x01, 0x00, 0x00}, {"RAW PHOTO_IF0_EP85 size=4 02 01 00 00"}},
        PacketCase{{0x02, 0x02, 0x00, 0x01}, {"RAW PHOTO_IF0_EP85 size=4 02 02 00 01"}},
        PacketCase{{0x02, 0x01, 0x00}, {"RAW PHOTO_IF0_EP85 size=3 02 01 00"}}));

TEST_F(EndpointReaderTest, ShowsAtMost32BytesOfALongPacket)
{
    std::vector<std::uint8_t> packet(100);
    for (std::size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<std::uint8_t>(i);
    std::string expected = "RAW PHOTO_IF0_EP85 size=100";
    for (int i = 0; i < 32; ++i)
        expected += tool::formatText(" %02X", i);
    // size= reports all 100 bytes while the hex dump stops after the first 32.
    EXPECT_EQ(formatRawPacketLine(0, kSnapEndpoint, packet), expected);
}

struct HoldOffCase {
    std::int64_t gapMs;
    std::size_t events;
};

void PrintTo(const HoldOffCase &c, std::ostream *os)
{
    *os << c.gapMs << " ms apart";
}

class EndpointReaderHoldOffTest : public EndpointReaderTest, public ::testing::WithParamInterface<HoldOffCase>
{
};

TEST_P(EndpointReaderHoldOffTest, PressesCloserThanTheHoldOffAreOne)
{
    // The second press comes gapMs after the first; 249 ms still merges into one event and 250 ms
    // gives two, so the hold-off is 250 ms.
    device.script(kSnapEndpoint, {packetAfter(10, kPress), packetAfter(GetParam().gapMs, kPress)});
    std::size_t events = 0;
    for (const std::string &line : run())
        events += line.starts_with("EVENT PHOTO") ? 1 : 0;
    EXPECT_EQ(events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Gaps, EndpointReaderHoldOffTest,
                         ::testing::Values(HoldOffCase{200, 1}, HoldOffCase{249, 1}, HoldOffCase{250, 2},
                                           HoldOffCase{300, 2}));

TEST_F(EndpointReaderTest, ReadsTheFullLengthWithBothTimeoutsUntilTheEndTime)
{
    run(false, 1000);
    const std::vector<testing::ReadRequest> requests = device.requests();
    ASSERT_FALSE(requests.empty());
    for (const testing::ReadRequest &request : requests) {
        EXPECT_EQ(request.endpointAddress, kSnapEndpoint);
        // Every read asks for 256 bytes although maxPacket is 16, with a 50 ms no-data timeout and
        // a 250 ms completion timeout.
        EXPECT_EQ(request.length, 256u);
        EXPECT_EQ(request.timeouts.noDataMs, 50);
        EXPECT_EQ(request.timeouts.completionMs, 250);
        // The fake clock starts at 1,000,000 ms; over a 1000 ms run no read begins at or after
        // 1,001,000, yet the clock does reach that time.
        EXPECT_LT(request.atMs, 1'000'000 + 1000); // no read starts at or after the end time
    }
    EXPECT_GE(clock.nowMs(), 1'000'000 + 1000);
}

TEST_F(EndpointReaderTest, AClearedRunFlagEndsTheReaderBeforeItReads)
{
    // Cleared before the run, the flag lets the reader write its Monitoring line but stops it
    // before any read.
    running = 0;
    EXPECT_THAT(run(), IsEmpty());
    EXPECT_THAT(device.requests(), IsEmpty());
}

TEST_F(EndpointReaderTest, ReadErrorsAreSilentWithoutDebug)
{
    // Twelve immediate I/O errors give no line at all while debug is off.
    device.script(kSnapEndpoint, std::vector(12, failureAfter(0, tool::kCodeIOError)));
    EXPECT_THAT(run(false), IsEmpty());
}

TEST_F(EndpointReaderTest, DebugReportsAtMostEightErrorsButPassesOverTimeoutsAndAborts)
{
    std::vector<testing::FakeRead> reads{
        failureAfter(0, tool::kCodeBadArgument), failureAfter(50, tool::kCodeTimeout),
        failureAfter(0, tool::kCodeAborted), failureAfter(0, tool::kCodeSuccess)};
    for (int i = 0; i < 10; ++i)
        reads.push_back(failureAfter(0, tool::kCodeNoDevice));
    device.script(kSnapEndpoint, reads);
    // Of the fourteen failed reads, the bad-argument, timeout and abort ones leave no line; the
    // success-coded failure and the first seven of the ten no-device failures fill the eight
    // reports.
    std::vector<std::string> expected{"STATUS Read returned 0x00000000 on interface=0 endpoint=0x85"};
    for (int i = 0; i < 7; ++i)
        expected.push_back("STATUS Read returned 0xe00002c0 on interface=0 endpoint=0x85");
    EXPECT_EQ(run(true), expected);
}

TEST_F(EndpointReaderTest, AReadThatFailsAtOncePausesBeforeTheNext)
{
    // A vanished device fails every read at once; without the pause its thread would spin.
    device.script(kSnapEndpoint,
                  {failureAfter(0, tool::kCodeNoDevice), failureAfter(0, tool::kCodeBadArgument),
                   failureAfter(0, tool::kCodeSuccess), packetAfter(0, kPress)});
    run(false);
    const std::vector<testing::ReadRequest> requests = device.requests();
    ASSERT_GE(requests.size(), 5u);
    // Each read that fails at once is followed by 100 ms before the next read starts.
    EXPECT_EQ(requests[1].atMs - requests[0].atMs, 100);
    EXPECT_EQ(requests[2].atMs - requests[1].atMs, 100);
    EXPECT_EQ(requests[3].atMs - requests[2].atMs, 100);
    // requests[3] returned the press, so requests[4] starts with no pause.
    EXPECT_EQ(requests[4].atMs - requests[3].atMs, 0); // after data, the next read follows at once
}

} // namespace
} // namespace tarnel::probes
