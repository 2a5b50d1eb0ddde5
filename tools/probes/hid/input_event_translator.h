#pragma once
// Turns the evdev events of one device into the probe's input values: usage page and usage, the element
// type the value would have as a HID element (button, axis or misc), the value and its time stamp.
// One translator per opened device; it lives on the probe's main thread.

#include "tools/probes/hid/hid_usage_table.h"
#include "tools/probes/hid/input_subsystem.h"

#include <optional>
#include <string>

namespace tarnel::probes
{

// HID element types.
constexpr int kElementTypeMisc = 1;
constexpr int kElementTypeButton = 2;
constexpr int kElementTypeAxis = 3;

struct HidInputValue {
    HidUsage usage;
    int elementType = kElementTypeMisc;
    long value = 0;
    std::uint64_t timeNs = 0;
    bool operator==(const HidInputValue &) const = default;
};

class InputEventTranslator
{
  public:
    // reportsHidUsages: the device's MSC_SCAN events carry the HID usage (page << 16 | usage) of the key
    // event that follows them. For other drivers MSC_SCAN is a scan code of their own and is ignored.
    explicit InputEventTranslator(bool reportsHidUsages) : reportsHidUsages_(reportsHidUsages) {}

    // The input value the event is, or nothing for events that carry none (synchronisation, scan codes,
    // key auto-repeat, LEDs, ...).
    std::optional<HidInputValue> translate(const InputEventRecord &event);

  private:
    bool reportsHidUsages_;
    std::optional<std::uint32_t> pendingScan_; // the usage announced for the next key event of this frame
};

// "HID EVENT usagePage=0x%04X usage=0x%04X type=%d value=%ld time=%llu".
std::string formatHidEventLine(const HidInputValue &value);

} // namespace tarnel::probes
