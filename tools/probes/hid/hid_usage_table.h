#pragma once
// Which HID usage a Linux input event code stands for: the inverse of the kernel's HID mapping for the
// keyboard (0x07) and consumer (0x0C) pages, mouse and joystick buttons, and the generic-desktop axes.
// Used when a device does not report the usage itself (no MSC_SCAN from the HID core).

#include <cstdint>
#include <optional>

namespace tarnel::probes
{

constexpr std::uint16_t kUsagePageUndefined = 0x00;
constexpr std::uint16_t kUsagePageGenericDesktop = 0x01;
constexpr std::uint16_t kUsagePageSimulation = 0x02;
constexpr std::uint16_t kUsagePageKeyboard = 0x07;
constexpr std::uint16_t kUsagePageButton = 0x09;
constexpr std::uint16_t kUsagePageConsumer = 0x0C;

struct HidUsage {
    std::uint16_t page = kUsagePageUndefined;
    std::uint16_t usage = 0;
    bool operator==(const HidUsage &) const = default;
};

// An EV_KEY code: a key of the keyboard or consumer page, or a button of the button page.
std::optional<HidUsage> hidUsageForKey(std::uint16_t keyCode);
// An EV_REL or EV_ABS code.
std::optional<HidUsage> hidUsageForRelative(std::uint16_t code);
std::optional<HidUsage> hidUsageForAbsolute(std::uint16_t code);

} // namespace tarnel::probes
