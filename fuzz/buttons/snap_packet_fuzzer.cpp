// The Snap packet decoder over a stream of packets as the interrupt endpoint delivers them:
// byte 0 turns debug on (bit 0); then each packet is a length byte (up to 128, the receive
// buffer), a byte of milliseconds since the previous packet, and the packet's bytes.

#include "tools/buttons/snap_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{

class SteppedClock final : public tarnel::buttons::Clock
{
  public:
    std::int64_t nowMs() override { return now; }
    void sleepMs(std::int64_t durationMs, const tarnel::buttons::RunFlag &) override { now += durationMs; }
    std::int64_t now = 1'000'000;
};

// Checks every line the decoder writes against the protocol.
class CheckingOutput final : public tarnel::tool::LineOutput
{
  public:
    void writeLine(std::string_view line) override
    {
        if (line == "EVENT PHOTO") {
            ++photos;
            return;
        }
        if (!line.starts_with("RAW PHOTO result=0x00000000 size=") || line.size() > 360 ||
            line.find('\n') != std::string_view::npos)
            std::abort();
    }
    int photos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace tarnel::buttons;
    if (size < 1)
        return 0;
    const bool debug = data[0] & 0x01;
    SteppedClock clock;
    CheckingOutput output;
    SnapDecoder decoder(output, clock, debug);
    std::size_t offset = 1;
    std::int64_t lastPhotoAt = 0;
    while (offset + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[offset] % 129, size - offset - 2);
        clock.now += data[offset + 1];
        const std::span<const std::uint8_t> packet(data + offset + 2, length);
        offset += 2 + length;

        const int before = output.photos;
        decoder.handlePacket(packet);
        (void)classifySnapPacket(packet);
        if (output.photos > before) {
            // The hold-off: never two Snaps within 700 ms.
            if (output.photos - before > 1 ||
                (lastPhotoAt != 0 && clock.now - lastPhotoAt < SnapDecoder::kSnapHoldOffMs))
                std::abort();
            lastPhotoAt = clock.now;
        }
    }
    return 0;
}
