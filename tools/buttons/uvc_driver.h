#pragma once
// The paths through the kernel's uvcvideo driver, used while it holds the microscope's
// video-control interface: the device's V4L2 node for its controls, and the input device on which
// the driver reports the Snap button as KEY_CAMERA. The real implementation is
// linux_uvc_driver.h (libudev, V4L2 ioctls, evdev); tests script a fake.

#include "tools/buttons/usb_transport.h"

#include <optional>
#include <string>

namespace tarnel::buttons
{

// An open V4L2 node of the microscope. Used by one thread at a time.
class UvcControlNode
{
  public:
    virtual ~UvcControlNode() = default;
    virtual const std::string &path() const = 0;
    // UVC_GET_CUR of an extension-unit control through UVCIOC_CTRL_QUERY.
    virtual PlatformCode queryExtensionUnit(std::uint8_t unit, std::uint8_t selector,
                                            std::span<std::uint8_t> value) = 0;
    // VIDIOC_G_CTRL of V4L2_CID_BRIGHTNESS, the driver's name for processing-unit selector 2.
    virtual PlatformCode readBrightness(std::int32_t &value) = 0;
};

struct ButtonKeyEvent {
    enum class Kind { Timeout, Press, Release, Failed };
    Kind kind = Kind::Timeout;
    PlatformCode code = tool::kCodeSuccess; // for Failed
};

// The driver's button input device, open for reading. Used by the Snap reader thread only.
class ButtonInputDevice
{
  public:
    virtual ~ButtonInputDevice() = default;
    virtual const std::string &path() const = 0;
    // Waits up to timeoutMs for the next KEY_CAMERA press or release; other events are skipped.
    virtual ButtonKeyEvent waitForKey(int timeoutMs) = 0;
};

// Finds and opens the driver's nodes that belong to one USB device. Thread-safe.
class UvcDriver
{
  public:
    virtual ~UvcDriver() = default;
    // The device's video capture node (/dev/videoN), if the driver created one.
    virtual std::optional<std::string> findVideoNode(const UsbDeviceAddress &device) = 0;
    // The event node (/dev/input/eventN) of the device's input device whose phys ends in "/button".
    virtual std::optional<std::string> findButtonInput(const UsbDeviceAddress &device) = 0;
    virtual Opened<UvcControlNode> openVideoNode(const std::string &path) = 0;
    virtual Opened<ButtonInputDevice> openButtonInput(const std::string &path) = 0;
};

} // namespace tarnel::buttons
