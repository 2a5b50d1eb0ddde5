#pragma once
// The real uvcvideo paths: libudev finds the V4L2 node and the button input device that belong to
// a USB device (matched by bus and device number), V4L2 ioctls read its controls, evdev delivers
// KEY_CAMERA.

#include "tools/buttons/uvc_driver.h"

namespace tarnel::buttons
{

// Stateless apart from the nodes it opens; safe from any thread.
class LinuxUvcDriver final : public UvcDriver
{
  public:
    std::optional<std::string> findVideoNode(const UsbDeviceAddress &device) override;
    std::optional<std::string> findButtonInput(const UsbDeviceAddress &device) override;
    Opened<UvcControlNode> openVideoNode(const std::string &path) override;
    Opened<ButtonInputDevice> openButtonInput(const std::string &path) override;
};

} // namespace tarnel::buttons
