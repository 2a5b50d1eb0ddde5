#include "tools/probes/photo/endpoint_reader.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tarnel::probes
{

using tool::formatText;

namespace
{

// Outcomes a reader passes over without a word: nothing arrived in time, or the read was refused or
// cancelled for a reason that is not the endpoint's.
bool isQuietReadFailure(PlatformCode code)
{
    return code == tool::kCodeTimeout || code == tool::kCodeBadArgument || code == tool::kCodeAborted;
}

} // namespace

std::string formatRawPacketLine(std::uint8_t interfaceNumber, std::uint8_t endpointAddress,
                                std::span<const std::uint8_t> packet)
{
    std::string line = formatText("RAW PHOTO_IF%u_EP%02X size=%u", unsigned(interfaceNumber),
                                  unsigned(endpointAddress), unsigned(packet.size()));
    const std::size_t shown = std::min(packet.size(), kRawDumpMaxBytes);
    for (std::size_t i = 0; i < shown && line.size() <= kRawLineMaxLength; ++i)
        line += formatText(" %02X", unsigned(packet[i]));
    return line;
}

bool isSnapPressPacket(std::span<const std::uint8_t> packet)
{
    return packet.size() > 3 && packet[0] == 0x02 && packet[1] == 0x01 && packet[2] == 0x00 &&
           packet[3] == 0x01;
}

void runEndpointReader(const EndpointReaderArgs &args, const ReaderShared &shared)
{
    const std::uint8_t address = args.endpointNumber | kEndpointDirectionIn;
    shared.out.writeLine(formatText(
        "STATUS Monitoring interface=%u class=0x%02X subclass=0x%02X pipe=%u endpoint=0x%02X maxPacket=%u",
        unsigned(args.interfaceNumber), unsigned(args.interfaceClass), unsigned(args.interfaceSubclass),
        unsigned(args.pipeIndex), unsigned(address), unsigned(args.maxPacket)));

    std::optional<std::int64_t> lastPressMs; // none yet: the first press always counts
    int reportedErrors = 0;
    std::array<std::uint8_t, kReadLength> buffer{};
    while (shared.running.load() != 0) {
        if (shared.clock.nowMs() >= shared.endMs)
            return;
        buffer.fill(0);
        const ProbeReadResult result = args.device->readInterrupt(address, buffer, kReadTimeouts);
        if (result.code == tool::kCodeSuccess && result.length > 0) {
            const std::span<const std::uint8_t> packet(buffer.data(), std::min(result.length, buffer.size()));
            shared.out.writeLine(formatRawPacketLine(args.interfaceNumber, address, packet));
            if (isSnapPressPacket(packet)) {
                const std::int64_t now = shared.clock.nowMs();
                if (!lastPressMs || now - *lastPressMs >= kPressHoldOffMs) {
                    shared.out.writeLine(formatText("EVENT PHOTO interface=%u endpoint=0x%02X",
                                                    unsigned(args.interfaceNumber), unsigned(address)));
                    lastPressMs = now;
                }
            }
            continue;
        }
        if (isQuietReadFailure(result.code)) {
            // A time-out has already waited; a refused or cancelled read has not.
            if (result.code != tool::kCodeTimeout)
                shared.clock.sleepMs(kFailedReadPauseMs);
            continue;
        }
        // Any other failure, and an empty read (code 0), is worth a line with --debug. The pause applies
        // either way: a vanished device fails every read at once.
        if (args.debug && reportedErrors < kMaxReportedReadErrors) {
            ++reportedErrors;
            shared.out.writeLine(formatText("STATUS Read returned %s on interface=%u endpoint=0x%02X",
                                            tool::formatPlatformCode(result.code).c_str(),
                                            unsigned(args.interfaceNumber), unsigned(address)));
        }
        shared.clock.sleepMs(kFailedReadPauseMs);
    }
}

} // namespace tarnel::probes
