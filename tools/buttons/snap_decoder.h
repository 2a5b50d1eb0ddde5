#pragma once
// Turns the packets of the Snap interrupt endpoint into EVENT PHOTO lines. The device sends the UVC
// button status packet 02 xx 00 01 at the press and 02 xx 00 00 at the release; both count, and
// the 700 ms hold-off makes an ordinary click one Snap (a press held longer gives a second at the
// release).

#include "tools/buttons/tool_clock.h"
#include "tools/common/line_output.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tarnel::buttons
{

enum class SnapPacketKind { SnapReport, AllZero, Other };

SnapPacketKind classifySnapPacket(std::span<const std::uint8_t> bytes);

// The debug dump "RAW PHOTO result=0x00000000 size=N XX XX ..." with at most 32 bytes shown.
std::string snapPacketDump(std::span<const std::uint8_t> bytes);

// Lives on the Snap reader thread.
class SnapDecoder
{
  public:
    static constexpr std::int64_t kSnapHoldOffMs = 700;

    SnapDecoder(tool::LineOutput &output, Clock &clock, bool debug)
        : output_(output), clock_(clock), debug_(debug)
    {
    }

    // One received packet (only successful reads reach here).
    void handlePacket(std::span<const std::uint8_t> bytes);

  private:
    tool::LineOutput &output_;
    Clock &clock_;
    const bool debug_;
    std::optional<std::int64_t> lastSnapMs_;
};

} // namespace tarnel::buttons
