#pragma once
// A camera's image controls (brightness, white balance, exposure and the rest) as the device
// offers them: listed with their ranges and state, set one at a time, and watched for changes
// made elsewhere (another program, or the driver switching a manual control inactive when its
// automatic twin is turned on). The V4L2 implementation (platform/v4l2) ships; the simulated
// one (platform/simulated) changes the simulated microscope's picture.
//
// Threads: queryControls() and setControl() are called on the camera's session queue only.
// The change handler runs on the device's own event thread, one change at a time, and never
// after the device is destroyed (the destructor waits for it).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnel
{

enum class CameraControlType : std::uint8_t { Integer, Boolean, Menu, IntegerMenu, Button, Other };

struct CameraControlMenuItem {
    std::int64_t value = 0;
    std::string name; // the driver's text; for an integer menu the number as text
    bool operator==(const CameraControlMenuItem &) const = default;
};

struct CameraControlInfo {
    std::uint32_t id = 0;
    // The name v4l2-ctl shows (see cameraControlKey()): "brightness", "auto_exposure", ...
    std::string key;
    std::string name; // the driver's own name, "White Balance Temperature"
    CameraControlType type = CameraControlType::Integer;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t step = 1;
    std::int64_t defaultValue = 0;
    std::int64_t value = 0;
    bool inactive = false; // adjustable only once another control allows it
    bool readOnly = false;
    bool disabled = false; // not offered at all by this device
    std::vector<CameraControlMenuItem> menuItems;
    bool operator==(const CameraControlInfo &) const = default;
};

// Why a device refused a value; the window turns it into the text the user sees.
enum class CameraControlError : std::uint8_t {
    None,
    Busy,       // EBUSY: the device is busy (e.g. a control locked while streaming)
    Denied,     // EACCES, EPERM: inactive or read-only right now
    OutOfRange, // ERANGE, EINVAL: the device does not take this value
    Io,         // EIO, EPROTO: the device failed to answer
    Gone,       // ENODEV, EBADF: the camera is no longer there
    Other,
};

CameraControlError cameraControlErrorFromErrno(int error);

struct CameraControlSetResult {
    CameraControlError error = CameraControlError::None;
    int code = 0; // the platform's errno, when refused
    bool ok() const { return error == CameraControlError::None; }
};

// A control's state as a change event reports it (value, flags and range may all change).
struct CameraControlChange {
    std::uint32_t id = 0;
    std::int64_t value = 0;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t step = 1;
    std::int64_t defaultValue = 0;
    bool inactive = false;
    bool readOnly = false;
    bool disabled = false;
};

class CameraControlDevice
{
  public:
    using ChangeHandler = std::function<void(const CameraControlChange &change)>;

    virtual ~CameraControlDevice() = default;

    // Every control the device offers, in the device's order, with its current value. Empty
    // when the device cannot be asked (gone).
    virtual std::vector<CameraControlInfo> queryControls() = 0;

    // Sets one control. On success the device may have rounded the value; ask again to see it.
    virtual CameraControlSetResult setControl(std::uint32_t id, std::int64_t value) = 0;

    // Where changes of the device's controls are reported from now on (replacing any earlier
    // handler); an empty handler stops the reports.
    virtual void setChangeHandler(ChangeHandler handler) = 0;
};

} // namespace tarnel
