#include "tools/buttons/snap_decoder.h"

#include <algorithm>

namespace tarnel::buttons
{
namespace
{

constexpr std::size_t kDumpByteLimit = 32;
constexpr std::size_t kDumpLineLimit = 356; // the dump stops growing past this length

} // namespace

SnapPacketKind classifySnapPacket(std::span<const std::uint8_t> bytes)
{
    // The originator byte b[1] names the device's own interface or button; it is not used.
    if (bytes.size() >= 4 && (bytes[0] & 0x07) == 0x02 && bytes[2] == 0x00 &&
        (bytes[3] == 0x00 || bytes[3] == 0x01))
        return SnapPacketKind::SnapReport;
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
        return SnapPacketKind::AllZero;
    return SnapPacketKind::Other;
}

std::string snapPacketDump(std::span<const std::uint8_t> bytes)
{
    std::string line = tool::formatText("RAW PHOTO result=0x%08x size=%u", 0u, unsigned(bytes.size()));
    const std::size_t shown = std::min(bytes.size(), kDumpByteLimit);
    for (std::size_t i = 0; i < shown && line.size() < kDumpLineLimit; ++i)
        line += tool::formatText(" %02X", bytes[i]);
    return line;
}

void SnapDecoder::handlePacket(std::span<const std::uint8_t> bytes)
{
    if (debug_)
        output_.writeLine(snapPacketDump(bytes));
    if (bytes.empty())
        return;
    const SnapPacketKind kind = classifySnapPacket(bytes);
    // With debug on, any unrecognised non-zero packet counts too, to find out what a device sends.
    const bool qualifies = kind == SnapPacketKind::SnapReport || (kind == SnapPacketKind::Other && debug_);
    if (!qualifies)
        return;
    const std::int64_t now = clock_.nowMs();
    if (lastSnapMs_ && now - *lastSnapMs_ < kSnapHoldOffMs)
        return;
    lastSnapMs_ = now;
    output_.print("EVENT", "PHOTO");
}

} // namespace tarnel::buttons
