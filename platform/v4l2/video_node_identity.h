#pragma once
// Who a video node belongs to, read from sysfs: the unique id, model id and type of the
// camera description. Works on a sysfs folder path only, so tests use a fake folder.
// Safe on any thread.

#include "app/camera/camera_device.h"

#include <filesystem>
#include <string>

namespace tarnel
{

struct VideoNodeIdentity {
    // USB cameras: "0x" + location id (8 hex digits) + vendor id + product id (4 each), lower
    // case; a second capture node of the same USB device gets "-2", a third "-3", and so on.
    // Other cameras: "v4l2:" + the device's sysfs path below /sys/devices.
    std::string uniqueID;
    // "UVC Camera VendorID_<decimal> ProductID_<decimal>" for USB cameras, else
    // "V4L2 <driver>".
    std::string modelID;
    // External unless the USB port says "fixed"; non-USB cameras are built in.
    CameraDeviceType deviceType = CameraDeviceType::BuiltIn;
};

// videoNodeSysPath: the node's folder, e.g. /sys/devices/.../1-2:1.0/video4linux/video0.
// driver: VIDIOC_QUERYCAP's driver name, used for non-USB cameras.
VideoNodeIdentity readVideoNodeIdentity(const std::filesystem::path &videoNodeSysPath,
                                        const std::string &driver);

} // namespace tarnel
