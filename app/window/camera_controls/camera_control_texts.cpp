/*
 * Turns the driver's control keys and menu item texts into the program's own names in two
 * languages, and picks a status message for each kind of refused value. Lookups are linear scans
 * over two fixed tables and match the key or the driver's text exactly. Anything not found falls
 * back to the driver's own string. Every SourceText becomes a QString through text(), which hands
 * both forms to localized().
 */
#include "app/window/camera_controls/camera_control_texts.h"

#include "app/core/localization.h"

#include <array>
#include <utility>

namespace tarnel::camera_control_texts
{

namespace
{

// Keys as current kernels name them, and as older ones did.
constexpr std::array<std::pair<std::string_view, SourceText>, 21> controlNames{{
    {"brightness", {"亮度", "Brightness"}},
    {"contrast", {"对比度", "Contrast"}},
    {"saturation", {"饱和度", "Saturation"}},
    {"hue", {"色调", "Hue"}},
    {"gamma", {"伽马", "Gamma"}},
    {"sharpness", {"锐度", "Sharpness"}},
    {"gain", {"增益", "Gain"}},
    {"backlight_compensation", {"背光补偿", "Backlight Compensation"}},
    {"white_balance_automatic", {"自动白平衡", "Automatic White Balance"}},
    {"white_balance_temperature_auto", {"自动白平衡", "Automatic White Balance"}},
    {"white_balance_temperature", {"白平衡色温", "White Balance Temperature"}},
    {"auto_exposure", {"自动曝光", "Auto Exposure"}},
    {"exposure_auto", {"自动曝光", "Auto Exposure"}},
    {"exposure_time_absolute", {"曝光时间", "Exposure Time"}},
    {"exposure_absolute", {"曝光时间", "Exposure Time"}},
    {"exposure_dynamic_framerate", {"动态帧率", "Dynamic Frame Rate"}},
    {"exposure_auto_priority", {"动态帧率", "Dynamic Frame Rate"}},
    {"power_line_frequency", {"电源频率", "Power Line Frequency"}},
    {"focus_automatic_continuous", {"连续自动对焦", "Continuous Autofocus"}},
    {"focus_auto", {"连续自动对焦", "Continuous Autofocus"}},
    {"focus_absolute", {"对焦", "Focus"}},
}};

// Menu items by the driver's text (uvcvideo's exposure modes and power line settings).
constexpr std::array<std::pair<std::string_view, SourceText>, 6> menuItemNames{{
    {"Manual Mode", {"手动模式", "Manual Mode"}},
    {"Auto Mode", {"自动模式", "Auto Mode"}},
    {"Shutter Priority Mode", {"快门优先模式", "Shutter Priority Mode"}},
    {"Aperture Priority Mode", {"光圈优先模式", "Aperture Priority Mode"}},
    {"Disabled", {"关闭", "Disabled"}},
    {"Auto", {"自动", "Auto"}},
}};

} // namespace

QString text(const SourceText &source)
{
    // Both language forms go to localized(), which returns the one for the current language.
    return localized(source.chinese(), source.english());
}

std::optional<SourceText> knownControlName(std::string_view key)
{
    // This is a linear scan over the 21 table entries. Several keys share one name:
    // white_balance_automatic and white_balance_temperature_auto both give "Automatic White
    // Balance", so the count is of keys, not of names. The match is exact and case-sensitive, so
    // "Brightness" would not match "brightness".
    for (const auto &[known, name] : controlNames) {
        if (known == key)
            return name;
    }
    return std::nullopt;
}

QString controlName(const CameraControlInfo &control)
{
    // For example, key "gain" shows as "增益" or "Gain", while an unknown key shows control.name
    // unchanged.
    if (const auto known = knownControlName(control.key))
        return text(*known);
    return QString::fromStdString(control.name);
}

QString menuItemText(const CameraControlMenuItem &item)
{
    for (const auto &[driverText, name] : menuItemNames) {
        // Items are matched by the driver's text, not by their value, so the same text matches
        // under any control. For example, "Auto" is translated whether it comes from power line
        // frequency or elsewhere.
        if (driverText == item.name)
            return text(name);
    }
    return QString::fromStdString(item.name);
}

SourceText refusalMessage(CameraControlError error)
{
    // Busy, Denied, Gone and Io each get their own message. None, OutOfRange and Other leave the
    // switch and get the generic message below, as does any value not listed.
    switch (error) {
    case CameraControlError::Busy:
        return {"摄像头正忙，数值未更改。", "The camera is busy. The value was not changed."};
    case CameraControlError::Denied:
        return {"此设置当前无法更改。", "This setting cannot be changed right now."};
    case CameraControlError::Gone:
        return {"摄像头已断开。", "The camera was disconnected."};
    case CameraControlError::Io:
        return {"摄像头没有响应，数值未更改。", "The camera did not respond. The value was not changed."};
    case CameraControlError::None:
    case CameraControlError::OutOfRange:
    case CameraControlError::Other:
        break;
    }
    return {"摄像头不接受此数值。", "The camera did not accept this value."};
}

} // namespace tarnel::camera_control_texts
