#pragma once
// One reader thread of the photo probe: reads an interrupt IN endpoint until the probe's end time or a
// stop, dumps every packet as a RAW line and reports the exact Snap press packet as an EVENT line.

#include "tools/common/line_output.h"
#include "tools/probes/photo/probe_usb.h"

#include <atomic>
#include <cstdint>

namespace tarnel::probes
{

// Timing of the reads and reports; named so that tests can speak of them.
constexpr std::size_t kReadLength = 256;
constexpr ProbeReadTimeouts kReadTimeouts{50, 250};
constexpr std::int64_t kPressHoldOffMs = 250;  // presses closer than this on one endpoint are one press
constexpr int kMaxReportedReadErrors = 8;      // per endpoint, with --debug
constexpr int kFailedReadPauseMs = 100;        // keeps a failing endpoint from spinning its thread
constexpr std::size_t kRawDumpMaxBytes = 32;   // a RAW line shows at most this many bytes
constexpr std::size_t kRawLineMaxLength = 763; // bytes are appended while the line is this long at most

// What one reader is given. Filled by the main routine before the thread starts and not changed after.
struct EndpointReaderArgs {
    ProbeUsbDevice *device = nullptr; // the device whose interface is claimed; outlives the thread
    std::uint8_t interfaceNumber = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t interfaceSubclass = 0;
    std::uint8_t pipeIndex = 0;      // 1-based position of the endpoint in its interface
    std::uint8_t endpointNumber = 0; // without the direction bit
    std::uint16_t maxPacket = 0;
    bool debug = false;
};

// What every reader shares: the output, the clock, the run flag (cleared by SIGINT/SIGTERM) and the end
// time, which is set before the first reader starts.
struct ReaderShared {
    tool::LineOutput &out;
    ProbeClock &clock;
    const std::atomic<int> &running;
    std::int64_t endMs = 0;
};

// The reader thread's body; returns when the end time is reached or the run flag is cleared.
void runEndpointReader(const EndpointReaderArgs &args, const ReaderShared &shared);

// "RAW PHOTO_IF<n>_EP<addr> size=<n>" and the first bytes, as the reader prints a packet.
std::string formatRawPacketLine(std::uint8_t interfaceNumber, std::uint8_t endpointAddress,
                                std::span<const std::uint8_t> packet);

// The exact packet of a Snap press: 02 01 00 01 (status type 2, originator 1, button event, pressed).
bool isSnapPressPacket(std::span<const std::uint8_t> packet);

} // namespace tarnel::probes
