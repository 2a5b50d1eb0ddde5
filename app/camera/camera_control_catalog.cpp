/*
 * Turns a camera's raw control list into what the window shows and sets. Control names become
 * stable keys, hidden controls are dropped and the rest are ordered by displayOrder, requested
 * values are fitted to each control's type and range, and errno values become CameraControlError
 * categories.
 */
#include "app/camera/camera_control_catalog.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

namespace tarnel
{

namespace
{

// Known controls in the order the window lists them; older kernels' names sit beside the
// current ones. Unknown controls follow in the device's order.
constexpr std::array<std::string_view, 22> displayOrder{
    "brightness",
    "contrast",
    "saturation",
    "hue",
    "gamma",
    "sharpness",
    "gain",
    "backlight_compensation",
    "white_balance_automatic",
    "white_balance_temperature_auto",
    "white_balance_temperature",
    "auto_exposure",
    "exposure_auto",
    "exposure_time_absolute",
    "exposure_absolute",
    "exposure_dynamic_framerate",
    "exposure_auto_priority",
    "power_line_frequency",
    "focus_automatic_continuous",
    "focus_auto",
    "focus_absolute",
    "zoom_absolute",
};

std::size_t displayRank(std::string_view key)
{
    const auto found = std::find(displayOrder.begin(), displayOrder.end(), key);
    // An unknown key is not found and ranks 22, one past the last known key, so every unknown
    // control sorts after the known ones.
    return std::size_t(found - displayOrder.begin());
}

bool isAsciiAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

CameraControlError cameraControlErrorFromErrno(int error)
{
    // Zero maps to None, and any errno not listed maps to Other.
    switch (error) {
    case 0:
        return CameraControlError::None;
    case EBUSY:
        return CameraControlError::Busy;
    case EACCES:
    case EPERM:
        return CameraControlError::Denied;
    case ERANGE:
    case EINVAL:
        return CameraControlError::OutOfRange;
    case EIO:
    case EPROTO:
    case ETIMEDOUT:
    case EPIPE:
        return CameraControlError::Io;
    case ENODEV:
    case EBADF:
    case ENXIO:
        return CameraControlError::Gone;
    default:
        return CameraControlError::Other;
    }
}

std::string cameraControlKey(std::string_view driverName)
{
    std::string key;
    bool pendingSeparator = false;
    for (const char c : driverName) {
        // Any byte other than an ASCII letter or digit, including each byte of a non-ASCII
        // character, separates words; a run of them becomes one underscore, and leading or
        // trailing ones become none, so "White Balance, Automatic" gives
        // "white_balance_automatic".
        if (!isAsciiAlphanumeric(c)) {
            pendingSeparator = !key.empty();
            continue;
        }
        if (pendingSeparator)
            key += '_';
        pendingSeparator = false;
        key += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return key;
}

CameraControlPresentation presentCameraControl(const CameraControlInfo &control)
{
    CameraControlPresentation presentation;
    // A disabled control returns the default presentation without looking at its type.
    if (control.disabled)
        return presentation;
    switch (control.type) {
    case CameraControlType::Integer:
        // A range with one value has nothing to slide, so it is hidden.
        presentation.widget =
            control.maximum > control.minimum ? CameraControlWidget::Slider : CameraControlWidget::Hidden;
        break;
    case CameraControlType::Boolean:
        presentation.widget = CameraControlWidget::Switch;
        break;
    case CameraControlType::Menu:
    case CameraControlType::IntegerMenu:
        presentation.widget =
            control.menuItems.empty() ? CameraControlWidget::Hidden : CameraControlWidget::PopUp;
        break;
    case CameraControlType::Button:
    case CameraControlType::Other:
        break;
    }
    // Only a visible control can be enabled, and only while it is neither inactive nor read-only.
    presentation.enabled =
        presentation.widget != CameraControlWidget::Hidden && !control.inactive && !control.readOnly;
    return presentation;
}

std::vector<CameraControlInfo> visibleCameraControls(std::vector<CameraControlInfo> controls)
{
    std::erase_if(controls, [](const CameraControlInfo &control) {
        return presentCameraControl(control).widget == CameraControlWidget::Hidden;
    });
    // stable_sort keeps the device's order among unknown controls, which all share one rank.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto &a, const auto &b) { return displayRank(a.key) < displayRank(b.key); });
    return controls;
}

std::int64_t fitCameraControlValue(const CameraControlInfo &control, std::int64_t wanted)
{
    switch (control.type) {
    case CameraControlType::Boolean:
        return wanted != 0 ? 1 : 0;
    case CameraControlType::Menu:
    case CameraControlType::IntegerMenu: {
        // An empty menu leaves the current value unchanged.
        if (control.menuItems.empty())
            return control.value;
        const CameraControlMenuItem *nearest = &control.menuItems.front();
        for (const auto &item : control.menuItems) {
            // Strict less keeps the earlier item on a tie: with items 0, 2 and 4 and 3 wanted, the
            // result is 2.
            if (std::llabs(item.value - wanted) < std::llabs(nearest->value - wanted))
                nearest = &item;
        }
        return nearest->value;
    }
    default:
        break;
    }
    // Minimum and maximum are ordered first, so a reversed range still clamps.
    const std::int64_t low = std::min(control.minimum, control.maximum);
    const std::int64_t high = std::max(control.minimum, control.maximum);
    std::int64_t value = std::clamp(wanted, low, high);
    // Rounds to the nearest step from the low end and steps back if that passes the top: with
    // range 0..10, step 4 and 10 wanted, the value rounds to 12, which is above 10, so 8 is
    // returned.
    if (control.step > 1) {
        const std::int64_t offset = value - low;
        std::int64_t steps = (offset + control.step / 2) / control.step;
        value = low + steps * control.step;
        if (value > high)
            value -= control.step;
    }
    return value;
}

bool isAutomaticModeControl(std::string_view key)
{
    // The pairs are the current and older kernel names of the same toggle, as in displayOrder.
    return key == "white_balance_automatic" || key == "white_balance_temperature_auto" ||
           key == "auto_exposure" || key == "exposure_auto" || key == "focus_automatic_continuous" ||
           key == "focus_auto" || key == "exposure_dynamic_framerate" || key == "exposure_auto_priority";
}

} // namespace tarnel
