#include "tools/probes/hid/hid_probe.h"

#include "tools/probes/hid/input_event_translator.h"

#include <map>

namespace tarnel::probes
{

using tool::formatText;

namespace
{

constexpr std::size_t kDeviceStringBufferSize = 512; // including the terminating zero

// The microscope the packaged udev rule opens to the logged-in user.
constexpr std::uint16_t kRuleVendorId = 0x1B3F;
constexpr std::uint16_t kRuleProductId = 0x2002;

// Names the node and the fix: the packaged udev rule for the microscope, the input group for the rest.
std::string permissionHint(const InputDeviceDescription &device)
{
    if (device.hasUsbAncestor && device.vendorId == kRuleVendorId && device.productId == kRuleProductId)
        return formatText(
            "STATUS Cannot read %s: permission denied. Install packaging/udev/70-tarnel.rules into "
            "/etc/udev/rules.d, run \"udevadm control --reload && udevadm trigger\" as root, then "
            "replug the microscope.",
            device.node.c_str());
    return formatText(
        "STATUS Cannot read %s: permission denied. Add your user to the input group (\"sudo usermod "
        "-aG input $USER\") and log in again, or run the probe as root.",
        device.node.c_str());
}

bool isValidUtf8WithoutControls(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x20 || lead == 0x7F)
            return false;
        std::size_t length = 1;
        std::uint32_t codePoint = lead;
        if (lead >= 0x80) {
            if (lead >= 0xC2 && lead <= 0xDF)
                length = 2, codePoint = lead & 0x1F;
            else if (lead >= 0xE0 && lead <= 0xEF)
                length = 3, codePoint = lead & 0x0F;
            else if (lead >= 0xF0 && lead <= 0xF4)
                length = 4, codePoint = lead & 0x07;
            else
                return false;
            if (i + length > text.size())
                return false;
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3F);
            }
            // Overlong forms, surrogates, beyond Unicode, and the C1 controls.
            constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (codePoint < kMinimum[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
                codePoint > 0x10FFFF || (codePoint >= 0x80 && codePoint <= 0x9F))
                return false;
        }
        i += length;
    }
    return true;
}

// One run of the probe; lives on the main thread, which the subsystem's wait blocks between happenings.
class HidProbe
{
  public:
    HidProbe(const HidProbeOptions &options, InputSubsystem &subsystem, tool::LineOutput &out)
        : options_(options), subsystem_(subsystem), out_(out)
    {
    }

    int run()
    {
        const unsigned vendorId = unsigned(options_.vendorId) & 0xFFFF;
        const unsigned productId = unsigned(options_.productId) & 0xFFFF;
        if (options_.allDevices)
            out_.writeLine(
                "STATUS Monitoring ALL HID devices. Press Snap, keyboard keys, or mouse buttons. Press "
                "Control+C to stop.");
        else
            out_.writeLine(
                formatText("STATUS Monitoring HID devices matching VID_%04X PID_%04X. Press microscope "
                           "Snap. Press Control+C to stop.",
                           vendorId, productId));

        // Watching starts before the present devices are listed, so a device plugged in between is not
        // missed; one that shows up in both is reported once.
        const PlatformCode started = subsystem_.startMonitor();
        if (started != tool::kCodeSuccess) {
            out_.writeLine(
                formatText("ERROR IOHIDManagerOpen failed: %s", tool::formatPlatformCode(started).c_str()));
            return kHidProbeExitOpenFailed;
        }
        std::vector<InputDeviceDescription> matching;
        for (InputDeviceDescription &device : subsystem_.presentDevices())
            if (matches(device))
                matching.push_back(std::move(device));
        out_.writeLine(formatText("STATUS HID matching device count: %ld", long(matching.size())));
        if (!options_.allDevices && matching.empty())
            out_.writeLine(
                formatText("STATUS No standard HID interface found for VID_%04X PID_%04X. If Snap is "
                           "pressed and nothing appears, it is not HID on macOS.",
                           vendorId, productId));
        for (const InputDeviceDescription &device : matching)
            attach(device);

        for (;;) {
            InputHappening happening = subsystem_.waitForHappening();
            switch (happening.kind) {
            case InputHappening::Kind::Stopped:
                for (const auto &[syspath, translator] : devices_)
                    subsystem_.closeDevice(syspath);
                devices_.clear();
                out_.writeLine("STATUS HID probe stopped.");
                return kHidProbeExitOk;
            case InputHappening::Kind::DeviceAdded:
                if (matches(happening.device))
                    attach(happening.device);
                break;
            case InputHappening::Kind::DeviceRemoved:
                // Forgotten, so that the device is reported again when it comes back.
                if (devices_.erase(happening.syspath) > 0)
                    subsystem_.closeDevice(happening.syspath);
                break;
            case InputHappening::Kind::Events:
                report(happening.syspath, happening.events);
                break;
            }
        }
    }

  private:
    bool matches(const InputDeviceDescription &device) const
    {
        if (options_.allDevices)
            return true;
        return device.hasUsbAncestor && device.vendorId == (unsigned(options_.vendorId) & 0xFFFF) &&
               device.productId == (unsigned(options_.productId) & 0xFFFF);
    }

    void attach(const InputDeviceDescription &device)
    {
        if (devices_.contains(device.syspath))
            return;
        devices_.emplace(device.syspath, InputEventTranslator(device.reportsHidUsages));
        out_.writeLine(formatText("HID DEVICE matched VID_%04X PID_%04X manufacturer=%s product=%s",
                                  unsigned(device.vendorId), unsigned(device.productId),
                                  printableDeviceString(device.manufacturer).c_str(),
                                  printableDeviceString(device.product).c_str()));
        const PlatformCode opened = subsystem_.openDevice(device);
        if (opened == tool::kCodeNotPrivileged)
            out_.writeLine(permissionHint(device));
        else if (opened != tool::kCodeSuccess)
            out_.writeLine(formatText("STATUS Cannot read %s: %s", device.node.c_str(),
                                      tool::formatPlatformCode(opened).c_str()));
    }

    void report(const std::string &syspath, const std::vector<InputEventRecord> &events)
    {
        const auto found = devices_.find(syspath);
        if (found == devices_.end())
            return;
        for (const InputEventRecord &event : events)
            if (const std::optional<HidInputValue> value = found->second.translate(event))
                out_.writeLine(formatHidEventLine(*value));
    }

    const HidProbeOptions &options_;
    InputSubsystem &subsystem_;
    tool::LineOutput &out_;
    std::map<std::string, InputEventTranslator> devices_; // by syspath: every matched device still attached
};

} // namespace

std::string printableDeviceString(const std::optional<std::string> &text)
{
    if (!text)
        return "(null)";
    if (text->size() >= kDeviceStringBufferSize || !isValidUtf8WithoutControls(*text))
        return "(unprintable)";
    return *text;
}

int runHidProbe(const HidProbeOptions &options, InputSubsystem *subsystem, tool::LineOutput &out,
                tool::LineOutput &errors)
{
    if (subsystem == nullptr) {
        errors.writeLine("ERROR Could not create IOHIDManager");
        return kHidProbeExitNoManager;
    }
    return HidProbe(options, *subsystem, out).run();
}

} // namespace tarnel::probes
