#pragma once
// Which attached camera is the microscope, the order cameras are listed in, and the USB
// identity (vendor, product, bus location) the button tool is pointed at. Works on the text
// attributes a camera reports, never on USB itself. Pure functions: safe on any thread.

#include "app/camera/camera_device.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnel
{

// The Generalplus chip the microscope ships with.
inline constexpr std::uint16_t generalplusVendorID = 0x1B3F;
inline constexpr std::uint16_t generalplusProductID = 0x2002;

// Cameras scoring at least this much are treated as microscopes (physical buttons, hotplug).
inline constexpr int microscopeScoreThreshold = 700;

// 1000 for "GENERAL - UVC" down to 700 for any external camera; 0 for the rest.
int microscopePriorityScore(const CameraDevice &device);

bool shouldEnablePhysicalButtons(const CameraDevice *device);

// The discovery order: higher score first, then name, then unique id; a stable sort, so
// cameras equal in all three keep the platform's order.
void sortDevicesForDiscovery(std::vector<CameraDevice> &devices);

// The index (into `devices` as given) of the camera to open: highest score, then smallest
// name, then earliest. None only for an empty list.
std::optional<std::size_t> preferredDeviceIndex(const std::vector<CameraDevice> &devices);

struct USBCameraIdentity {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::optional<std::uint32_t> locationID;
    bool operator==(const USBCameraIdentity &) const = default;

    QString vidArgument() const;                     // "0x1B3F"
    QString pidArgument() const;                     // "0x2002"
    std::optional<QString> locationArgument() const; // "0x14100000"
    QString displayName() const;                     // "VID_1B3F PID_2002 LOC_0x14100000"
    bool isOriginalGeneralplus() const { return vid == generalplusVendorID && pid == generalplusProductID; }
};

// Read from the unique id ("0x" + location + vid + pid in hex), else from the model id's first
// two decimal numbers, else assumed Generalplus when a name says so; none otherwise.
std::optional<USBCameraIdentity> usbCameraIdentity(const CameraDevice *device);

} // namespace tarnel
