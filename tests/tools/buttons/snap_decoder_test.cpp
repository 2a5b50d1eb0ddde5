/*
 * Tests the Snap packet decoder at three levels: classifying single packets, the debug dump
 * format, and the 700 ms hold-off between photo events. The decoder tests feed packets at scripted
 * offsets through one SnapDecoder on a fake clock and compare every output line.
 */
#include "fake_clock.h"
#include "tools/buttons/snap_decoder.h"

#include <gtest/gtest.h>

namespace tarnel::buttons::testing
{
namespace
{

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Taken together, the cases show that a Snap report needs at least four bytes: the low three bits
// of the first byte equal to 2, a third byte of 0 and a fourth byte of 0 or 1. The second byte and
// any extra bytes may vary. Zeros of any length count as AllZero.
TEST(SnapPacket, Classification)
{
    struct Case {
        Bytes bytes;
        SnapPacketKind kind;
    };
    const Case cases[] = {
        {{0x02, 0x01, 0x00, 0x01}, SnapPacketKind::SnapReport},       // press
        {{0x02, 0x01, 0x00, 0x00}, SnapPacketKind::SnapReport},       // release
        {{0x0A, 0x7F, 0x00, 0x01, 0x55}, SnapPacketKind::SnapReport}, // only the low three bits of b0 count
        {{0x02, 0x01, 0x00, 0x02}, SnapPacketKind::Other},
        {{0x02, 0x01, 0x01, 0x01}, SnapPacketKind::Other},
        {{0x01, 0x05, 0x00, 0x01}, SnapPacketKind::Other},
        {{0x02, 0x01, 0x00}, SnapPacketKind::Other},
        {{0x00, 0x00, 0x00, 0x00}, SnapPacketKind::AllZero},
        {{0x00}, SnapPacketKind::AllZero},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifySnapPacket(c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
}

TEST(SnapPacket, DumpShowsTheSizeAndAtMost32Bytes)
{
    // The size field counts every byte while the hex list stops after 32: a 40-byte packet holding
    // 00 to 27 shows size=40 and only bytes 00 through 1F.
    EXPECT_EQ(snapPacketDump(Bytes{0x02, 0x01, 0x00, 0xAB}),
              "RAW PHOTO result=0x00000000 size=4 02 01 00 AB");
    Bytes forty(40);
    for (std::size_t i = 0; i < forty.size(); ++i)
        forty[i] = std::uint8_t(i);
    std::string expected = "RAW PHOTO result=0x00000000 size=40";
    for (int i = 0; i < 32; ++i)
        expected += tool::formatText(" %02X", i);
    EXPECT_EQ(snapPacketDump(forty), expected);
}

// Packets at given times (ms after the start) through one decoder.
Lines decode(const std::vector<std::pair<std::int64_t, Bytes>> &packets, bool debug)
{
    FakeClock clock(nullptr, 5'000'000);
    tool::RecordingLineOutput output;
    SnapDecoder decoder(output, clock, debug);
    for (const auto &[at, bytes] : packets) {
        clock.advanceTo(5'000'000 + at);
        decoder.handlePacket(bytes);
    }
    return output.lines();
}

const Bytes kPress{0x02, 0x01, 0x00, 0x01};
const Bytes kRelease{0x02, 0x01, 0x00, 0x00};

// Each case gives the expected number of EVENT PHOTO lines with debug off. A report fires only
// when it comes at least 700 ms after the last one that fired. A release at exactly 700 fires,
// while in two quick clicks the packets at 150, 400 and 650 all fall inside the first hold-off.
TEST(SnapDecoder, SevenHundredMillisecondRule)
{
    struct Case {
        const char *name;
        std::vector<std::pair<std::int64_t, Bytes>> packets;
        int photos;
    };
    const Case cases[] = {
        {"click", {{0, kPress}, {200, kRelease}}, 1},
        {"held one second", {{0, kPress}, {1000, kRelease}}, 2},
        {"release exactly at 700 ms", {{0, kPress}, {700, kRelease}}, 2},
        {"two quick clicks", {{0, kPress}, {150, kRelease}, {400, kPress}, {650, kRelease}}, 1},
        // A dropped packet does not move the hold-off: 0 fires, 600 is dropped, 700 fires.
        {"drop keeps the first time", {{0, kPress}, {600, kRelease}, {700, kPress}}, 2},
        {"unknown packets without debug",
         {{0, {0x01, 0x05, 0x00, 0x01}}, {800, {0x02, 0x01, 0x00, 0x02}}},
         0},
        {"all zero", {{0, {0, 0, 0, 0}}}, 0},
    };
    for (const Case &c : cases) {
        const Lines lines = decode(c.packets, false);
        EXPECT_EQ(lines, Lines(std::size_t(c.photos), "EVENT PHOTO")) << c.name;
    }
}

// With debug on, every packet is dumped first. Non-zero packets outside the report pattern still
// fire here, each at least 700 ms after the one before (10, 900, 2000). The all-zero and empty
// packets give only their dump.
TEST(SnapDecoder, DebugDumpsEveryPacketAndCountsUnknownOnes)
{
    const Lines lines = decode({{0, {0, 0, 0, 0}},
                                {10, {0x01, 0x05, 0x00, 0x01}},
                                {900, {0x02, 0x01, 0x00}},
                                {2000, {0x02, 0x01, 0x00, 0x02}},
                                {2100, {}}},
                               true);
    EXPECT_EQ(lines, (Lines{"RAW PHOTO result=0x00000000 size=4 00 00 00 00",
                            "RAW PHOTO result=0x00000000 size=4 01 05 00 01", "EVENT PHOTO",
                            "RAW PHOTO result=0x00000000 size=3 02 01 00", "EVENT PHOTO",
                            "RAW PHOTO result=0x00000000 size=4 02 01 00 02", "EVENT PHOTO",
                            "RAW PHOTO result=0x00000000 size=0"}));
}

} // namespace
} // namespace tarnel::buttons::testing
