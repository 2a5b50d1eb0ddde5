#pragma once
// The image-control values the user changed, remembered per camera in the user-defaults store
// (TARNEL.ini): one group per camera, keys named as v4l2-ctl names the controls. Only values
// that differ from the driver's default are kept; setting a control back to its default
// removes its key. Values of controls a camera no longer offers stay in the store.
//
// Threads: any (every call opens its own QSettings, which share one cache per file); the
// controls session calls it on the camera's session queue.

#include "app/camera/camera_control_device.h"
#include "app/camera/camera_device.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarnel
{

// The store group of a camera: "CameraControls/usb-<vid>-<pid>-serial-<serial>" when the
// camera has a USB serial number, "CameraControls/usb-<vid>-<pid>-at-<location>" when it has
// none (the same camera in another port is then another group), "CameraControls/<unique id>"
// for a camera that is no USB camera. Characters a group name cannot hold become '_'.
std::string cameraControlStoreGroup(const CameraDevice &device, const std::string &usbSerial);

// The stored values of a group, by key; garbage entries are left out.
std::map<std::string, std::int64_t> storedCameraControls(const std::string &group);

// Remembers the value the user gave a control, or forgets it when it is the default.
void rememberCameraControl(const std::string &group, const CameraControlInfo &control, std::int64_t value);

// Forgets the stored values of these controls (the others of the group stay).
void forgetCameraControls(const std::string &group, const std::vector<CameraControlInfo> &controls);

struct CameraControlAssignment {
    std::uint32_t id = 0;
    std::string key;
    std::int64_t value = 0;
    bool operator==(const CameraControlAssignment &) const = default;
};

// The sets that bring a camera's controls to the stored values: each stored value fitted into
// the control's range and step, controls the camera does not have (or cannot change) left
// out, values it already has skipped, and the automatic-mode controls first, so that the
// manual controls they govern can be set after them.
std::vector<CameraControlAssignment>
planCameraControlRestore(const std::vector<CameraControlInfo> &controls,
                         const std::map<std::string, std::int64_t> &stored);

} // namespace tarnel
