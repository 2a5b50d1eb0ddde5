/*
 * Runs runPhotoProbe against the fake USB bus, device and clock, with a shared running flag, and
 * checks the lines it writes and what the device recorded. Reader threads write while the main
 * thread does, so lines are split by prefix into reader lines and main lines, and each group is
 * compared on its own. The tests cover open failures (status 2), an unreadable interface list
 * (status 1), the survey of interfaces with claiming and reading, the case of no readable endpoint
 * (status 2), the limit of 32 readers, and a stop request before any read.
 */
#include "tools/probes/photo/photo_probe.h"

#include "fake_probe_usb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnel::probes
{
namespace
{

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FakeProbeClock;
using testing::FakeProbeUsbBus;
using testing::FakeProbeUsbDevice;
using ::testing::IsEmpty;
using testing::packetAfter;
using ::testing::UnorderedElementsAre;

ProbeEndpoint interruptIn(std::uint8_t number, std::uint16_t maxPacket = 16, std::uint8_t interval = 8)
{
    // Setting bit 0x80 makes the address an IN endpoint; the fields are address, transfer type,
    // maxPacket and interval.
    return {static_cast<std::uint8_t>(number | 0x80), kTransferTypeInterrupt, maxPacket, interval};
}
ProbeEndpoint bulkIn(std::uint8_t number)
{
    // Transfer type 2 is the bulk type, which the candidate lines print as type=2.
    return {static_cast<std::uint8_t>(number | 0x80), 2, 512, 0};
}
ProbeEndpoint interruptOut(std::uint8_t number)
{
    return {number, kTransferTypeInterrupt, 8, 10};
}

class PhotoProbeTest : public ::testing::Test
{
  protected:
    // The default runs with --seconds 5, the shortest duration the options allow.
    int run(std::vector<const char *> arguments = {"--seconds", "5"})
    {
        PhotoProbeEnvironment environment{bus, clock, out, running};
        return runPhotoProbe(parsePhotoProbeOptions(arguments), environment);
    }

    static bool isReaderLine(const std::string &line)
    {
        // Reader lines are told apart by these three prefixes; every other line counts as a
        // main-thread line.
        return line.starts_with("STATUS Monitoring") || line.starts_with("RAW") || line.starts_with("EVENT");
    }
    // The main thread's lines; the readers' lines interleave with them at random.
    std::vector<std::string> mainLines() const
    {
        std::vector<std::string> lines;
        for (const std::string &line : out.lines())
            if (!isReaderLine(line))
                lines.push_back(line);
        return lines;
    }
    std::vector<std::string> readerLines() const
    {
        std::vector<std::string> lines;
        for (const std::string &line : out.lines())
            if (isReaderLine(line))
                lines.push_back(line);
        return lines;
    }

    FakeProbeClock clock;
    FakeProbeUsbDevice device{clock};
    FakeProbeUsbBus bus;
    tool::RecordingLineOutput out;
    // A non-zero value lets the run continue; setting it to 0 acts as a stop request.
    std::atomic<int> running{1};
};

struct OpenFailureCase {
    bool attached;
    PlatformCode openFailure;
    std::string errorLine;
};

void PrintTo(const OpenFailureCase &c, std::ostream *os)
{
    *os << c.errorLine.substr(c.errorLine.size() - 10);
}

class PhotoProbeOpenTest : public PhotoProbeTest, public ::testing::WithParamInterface<OpenFailureCase>
{
};

TEST_P(PhotoProbeOpenTest, ADeviceThatCannotBeOpenedEndsWithStatus2)
{
    if (GetParam().attached)
        bus.device = &device;
    bus.openFailure = GetParam().openFailure;
    // The vendor id 0x11B3F is too wide for 16 bits, and the bus is asked for 0x1B3F, the low 16
    // bits. --seconds 2 becomes 5 in the starting line.
    EXPECT_EQ(run({"--vid", "0x11B3F", "--seconds", "2"}), 2);
    EXPECT_THAT(out.lines(), ElementsAre("STATUS Starting photo endpoint probe VID_1B3F PID_2002 seconds=5",
                                         GetParam().errorLine));
    EXPECT_EQ(bus.askedVendorId, 0x1B3F);
    EXPECT_EQ(bus.askedProductId, 0x2002);
}

// openFailure is checked before whether a device is attached. So the first case alone gives the
// not-found code 0xe00002f0, and the other two report their own codes even with a device attached.
INSTANTIATE_TEST_SUITE_P(
    Failures, PhotoProbeOpenTest,
    ::testing::Values(OpenFailureCase{false, tool::kCodeSuccess,
                                      "ERROR Cannot open USB device VID_1B3F PID_2002: 0xe00002f0"},
                      OpenFailureCase{true, tool::kCodeNotPrivileged,
                                      "ERROR Cannot open USB device VID_1B3F PID_2002: 0xe00002c1"},
                      OpenFailureCase{true, tool::kCodeExclusiveAccess,
                                      "ERROR Cannot open USB device VID_1B3F PID_2002: 0xe00002c5"}));

TEST_F(PhotoProbeTest, AnUnreadableInterfaceListEndsWithStatus1AndClosesTheDevice)
{
    bus.device = &device;
    // kCodeIOError appears as 0xe00002ca. The handle is still destroyed on this early exit, which
    // the check below confirms.
    device.interfaceList.code = tool::kCodeIOError;
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(out.lines(), ElementsAre("STATUS Starting photo endpoint probe VID_1B3F PID_2002 seconds=5",
                                         "ERROR CreateInterfaceIterator failed: 0xe00002ca"));
    EXPECT_TRUE(bus.deviceClosed);
}

// The emulated microscope's layout plus a HID interface: video control held by uvcvideo, video streaming
// with a bulk endpoint only, and a HID interface with one interrupt endpoint each way.
TEST_F(PhotoProbeTest, SurveysEveryInterfaceAndReadsOnlyInterruptInEndpointsOfClaimedOnes)
{
    bus.device = &device;
    // Interface 0 fails its claim, so its endpoint is never listed. Interface 1's bulk endpoint is
    // listed but not read. On interface 2, the endpoints are listed with pipes 1 and 2, and
    // direction is 1 for IN 0x83 and 0 for OUT 0x04; only 0x83 gets a reader.
    device.interfaceList.interfaces = {
        {0, 0x0E, 0x01, 0x00, {interruptIn(5)}},
        {1, 0x0E, 0x02, 0x00, {bulkIn(1)}},
        {2, 0x03, 0x00, 0x00, {interruptIn(3, 8, 10), interruptOut(4)}},
    };
    device.claimFailures[0] = tool::kCodeExclusiveAccess;
    // After this one packet, the queue is empty and every further read on 0x83 is an idle
    // time-out.
    device.script(0x83, {packetAfter(100, {0x02, 0x01, 0x00, 0x01})});

    EXPECT_EQ(run(), 0);
    EXPECT_THAT(
        mainLines(),
        ElementsAre(
            "STATUS Starting photo endpoint probe VID_1B3F PID_2002 seconds=5",
            "STATUS Could not open interface=0 class=0x0E subclass=0x01 protocol=0x00: 0xe00002c5",
            "STATUS Endpoint candidate interface=1 class=0x0E subclass=0x02 pipe=1 direction=1 endpoint=0x81 "
            "type=2 maxPacket=512 interval=0",
            "STATUS Endpoint candidate interface=2 class=0x03 subclass=0x00 pipe=1 direction=1 endpoint=0x83 "
            "type=3 maxPacket=8 interval=10",
            "STATUS Endpoint candidate interface=2 class=0x03 subclass=0x00 pipe=2 direction=0 endpoint=0x04 "
            "type=3 maxPacket=8 interval=10",
            "STATUS Probe running for 5 seconds. Press Snap several times now.",
            "STATUS Photo probe finished."));
    EXPECT_THAT(readerLines(), ElementsAre("STATUS Monitoring interface=2 class=0x03 subclass=0x00 pipe=1 "
                                           "endpoint=0x83 maxPacket=8",
                                           "RAW PHOTO_IF2_EP83 size=4 02 01 00 01",
                                           "EVENT PHOTO interface=2 endpoint=0x83"));
    // Interface 1 is given back at once, interface 2 after its reader; nothing is read outside a claim.
    EXPECT_THAT(device.released(), ElementsAre(1, 2));
    EXPECT_THAT(device.stillClaimed(), IsEmpty());
    EXPECT_FALSE(device.readOutsideClaim());
    EXPECT_TRUE(bus.deviceClosed);
}

TEST_F(PhotoProbeTest, NoReadableEndpointEndsWithStatus2)
{
    bus.device = &device;
    // The only interrupt-IN endpoint sits on the interface whose claim fails, so no reader starts.
    device.interfaceList.interfaces = {{0, 0x0E, 0x01, 0x00, {interruptIn(5)}},
                                       {1, 0x0E, 0x02, 0x00, {bulkIn(1)}}};
    device.claimFailures[0] = tool::kCodeExclusiveAccess;
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(out.lines().back(), "ERROR No readable interrupt-IN endpoint was opened. Close camera apps, "
                                  "unplug/replug microscope, and retry.");
    EXPECT_THAT(device.stillClaimed(), IsEmpty());
    EXPECT_TRUE(bus.deviceClosed);
}

TEST_F(PhotoProbeTest, StartsAtMost32ReadersAndSurveysNoFurther)
{
    bus.device = &device;
    // Three interfaces, each with fifteen interrupt-IN endpoints 0x81 to 0x8F followed by one OUT
    // endpoint 0x01.
    for (std::uint8_t number = 0; number < 3; ++number) {
        ProbeInterface interface {
            number, 0x03, 0x00, 0x00, {}
        };
        for (std::uint8_t endpoint = 1; endpoint <= 15; ++endpoint)
            interface.endpoints.push_back(interruptIn(endpoint));
        interface.endpoints.push_back(interruptOut(1));
        device.interfaceList.interfaces.push_back(interface);
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readerLines().size(), 32u);
    // Interfaces 0 and 1 give 30 readers (15 each, and each one's OUT endpoint is listed); interface 2
    // gives the last two and its later endpoints are not listed.
    std::size_t candidates = 0;
    for (const std::string &line : mainLines())
        candidates += line.starts_with("STATUS Endpoint candidate") ? 1 : 0;
    EXPECT_EQ(candidates, 16u + 16u + 2u);
    // All three interfaces are given back, including the one surveyed only in part.
    EXPECT_THAT(device.released(), UnorderedElementsAre(0, 1, 2));
}

TEST_F(PhotoProbeTest, AStopSignalEndsTheRunNormally)
{
    bus.device = &device;
    device.interfaceList.interfaces = {{2, 0x03, 0x00, 0x00, {interruptIn(3)}}};
    // The stop is requested before the run starts. Even with 180 seconds asked for, the run ends
    // normally and no read reaches the device.
    running = 0;
    EXPECT_EQ(run({"--seconds", "180"}), 0);
    EXPECT_EQ(out.lines().back(), "STATUS Photo probe finished.");
    EXPECT_THAT(device.requests(), IsEmpty());
}

} // namespace
} // namespace tarnel::probes
