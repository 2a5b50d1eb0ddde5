#pragma once
// The rules that turn the controls a camera reports into what the controls window shows: the
// v4l2-ctl style key of a control, the widget each kind of control gets and whether it can be
// changed now, the order the known controls are listed in, and how a wanted value is fitted
// into a control's range. Pure functions on plain values; safe on any thread.

#include "app/camera/camera_control_device.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnel
{

// The name v4l2-ctl gives a control, from the driver's name: lower case, every run of other
// characters than letters and digits becomes one '_', none at either end.
// "White Balance Temperature" → "white_balance_temperature",
// "Exposure Time, Absolute" → "exposure_time_absolute".
std::string cameraControlKey(std::string_view driverName);

enum class CameraControlWidget : std::uint8_t {
    Hidden, // nothing to show (disabled by the device, a class heading, a button, unknown type)
    Slider,
    Switch,
    PopUp,
};

struct CameraControlPresentation {
    CameraControlWidget widget = CameraControlWidget::Hidden;
    bool enabled = false; // false while the device marks it inactive or read-only
};

CameraControlPresentation presentCameraControl(const CameraControlInfo &control);

// The controls to show, in display order: the known ones in a fixed order (brightness first),
// then the others in the device's order. Hidden ones are left out.
std::vector<CameraControlInfo> visibleCameraControls(std::vector<CameraControlInfo> controls);

// The value the device would take for a wanted one: clamped into [minimum, maximum] and onto
// the step from the minimum (a boolean to 0 or 1, a menu to the nearest offered item).
std::int64_t fitCameraControlValue(const CameraControlInfo &control, std::int64_t wanted);

// True for controls that decide whether others are adjustable (automatic white balance,
// exposure and focus): they are restored first so that the manual ones they govern can be.
bool isAutomaticModeControl(std::string_view key);

} // namespace tarnel
