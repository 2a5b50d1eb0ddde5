/*
 * Picks how the zoom poll reads control selector 2 of entity 5 and implements the three routes.
 * chooseZoomControl asks the device whether a kernel driver holds interface 0, then looks for the
 * driver's video node, the entity's kind and whether the node opens. Each failed check falls back
 * to a raw request on the device, so the choice always carries a source and at least one status
 * text. The raw route keeps a reference to the device, so the device must outlive the source; the
 * driver routes own their opened node.
 */
#include "tools/buttons/zoom_control.h"

#include "tools/buttons/uvc_descriptors.h"
#include "tools/common/line_output.h"

namespace tarnel::buttons
{
namespace
{

// The first video-control interface whose descriptors name entity 5 decides; a failed descriptor
// read counts as Missing, which sends the caller to the raw route.
UvcUnitKind zoomEntityKind(UsbDevice &device)
{
    std::vector<UsbInterfaceInfo> interfaces;
    if (device.readInterfaces(interfaces) != tool::kCodeSuccess)
        return UvcUnitKind::Missing;
    for (const UsbInterfaceInfo &interface : interfaces) {
        if (!isVideoControlInterface(interface))
            continue;
        const UvcUnitKind kind = findUvcUnitKind(interface.classSpecific, kZoomEntityId);
        if (kind != UvcUnitKind::Missing)
            return kind;
    }
    return UvcUnitKind::Missing;
}

ZoomControlChoice rawChoice(UsbDevice &device, std::string text)
{
    ZoomControlChoice choice;
    choice.source = std::make_unique<RawUsbZoomControl>(device);
    choice.statusTexts.push_back(std::move(text));
    return choice;
}

} // namespace

ZoomReading RawUsbZoomControl::read()
{
    // 0xA1 is a class request to an interface, device to host; wValue is selector 2 in the high
    // byte (0x0200) and wIndex is entity 5 over interface 0 (0x0500).
    const UsbControlRequest request{0xA1, 0x81, std::uint16_t(kZoomControlSelector << 8),
                                    std::uint16_t((kZoomEntityId << 8) | kVideoControlInterfaceNumber), 2};
    const UsbReadResult result = device_.controlIn(request, kControlRequestTimeoutMs);
    ZoomReading reading;
    reading.code = result.code;
    // At most two bytes are copied; a shorter answer leaves the remaining bytes at zero.
    for (std::size_t i = 0; i < reading.bytes.size() && i < result.bytes.size(); ++i)
        reading.bytes[i] = result.bytes[i];
    return reading;
}

ZoomReading DriverExtensionUnitZoomControl::read()
{
    ZoomReading reading;
    reading.code = node_->queryExtensionUnit(kZoomEntityId, kZoomControlSelector, reading.bytes);
    return reading;
}

ZoomReading DriverBrightnessZoomControl::read()
{
    ZoomReading reading;
    std::int32_t value = 0;
    reading.code = node_->readBrightness(value);
    if (reading.code == tool::kCodeSuccess) {
        // The two low bytes, little-endian: a value of 51 (0x33) becomes 33 00, the Zoom+ pattern.
        const auto bits = static_cast<std::uint32_t>(value);
        reading.bytes = {std::uint8_t(bits & 0xFF), std::uint8_t((bits >> 8) & 0xFF)};
    }
    return reading;
}

ZoomControlChoice chooseZoomControl(UsbDevice &device, UvcDriver &driver)
{
    // Without a kernel driver on the interface, raw requests reach the device directly, so the
    // driver is not consulted.
    if (!device.kernelDriverActive(kVideoControlInterfaceNumber))
        return rawChoice(device, "Zoom buttons polled with raw UVC GET_CUR requests (unit 5, selector 2).");

    const std::optional<std::string> nodePath = driver.findVideoNode(device.address());
    if (!nodePath)
        return rawChoice(device,
                         "Zoom buttons polled with raw UVC GET_CUR requests: the uvcvideo driver holds "
                         "the camera but no video node was found.");
    const UvcUnitKind kind = zoomEntityKind(device);
    // Only these two kinds have a driver route here; an Other or Missing entity falls back to raw
    // requests.
    if (kind != UvcUnitKind::ExtensionUnit && kind != UvcUnitKind::ProcessingUnit)
        return rawChoice(device,
                         "Zoom buttons polled with raw UVC GET_CUR requests: the uvcvideo driver holds "
                         "the camera and unit 5 is no control unit it exposes.");
    Opened<UvcControlNode> node = driver.openVideoNode(*nodePath);
    // An open failure also falls back, and the status line carries the node path and the formatted
    // code.
    if (!node.value)
        return rawChoice(device,
                         tool::formatText("Zoom buttons polled with raw UVC GET_CUR requests: cannot open "
                                          "%s (%s).",
                                          nodePath->c_str(), tool::formatPlatformCode(node.code).c_str()));

    ZoomControlChoice choice;
    if (kind == UvcUnitKind::ExtensionUnit) {
        choice.statusTexts.push_back(tool::formatText(
            "Zoom buttons polled through the uvcvideo driver: extension unit 5 on %s.", nodePath->c_str()));
        choice.source = std::make_unique<DriverExtensionUnitZoomControl>(std::move(node.value));
    } else {
        choice.statusTexts.push_back(tool::formatText(
            "Zoom buttons polled through the uvcvideo driver: brightness control on %s.", nodePath->c_str()));
        choice.statusTexts.push_back("The driver may keep this control's value cached on this device; "
                                     "Zoom+/Zoom- presses can then go unnoticed.");
        choice.source = std::make_unique<DriverBrightnessZoomControl>(std::move(node.value));
    }
    return choice;
}

} // namespace tarnel::buttons
