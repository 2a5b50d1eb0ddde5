#pragma once
// The USB location id shared by the camera's unique id and the button tool's --location option:
// the bus number in the top byte, then the port path one hex digit per hub level, most
// significant first. Bus 1, ports 2.3 gives 0x01230000. Both sides must compute the same number,
// so this header is the only place the rule lives. Header-only: the tools compile it too.

#include <cstddef>
#include <cstdint>

namespace tarnel
{

// ports: the port numbers from the root hub down (libusb_get_port_numbers, or the sysfs
// "devpath" 2.3). A path deeper than six levels cannot be represented and keeps its first six.
// A port number above 15 does not fit one digit and is kept as its low four bits.
constexpr std::uint32_t usbLocationID(std::uint8_t bus, const std::uint8_t *ports, std::size_t count)
{
    std::uint32_t id = std::uint32_t(bus) << 24;
    for (std::size_t level = 0; level < count && level < 6; ++level)
        id |= std::uint32_t(ports[level] & 0x0F) << (20 - 4 * level);
    return id;
}

} // namespace tarnel
