#pragma once
// The texts of the camera controls window, in the current language: the names of the known
// controls and menu items (others keep the driver's own name), the messages for refused
// values, and the window's own labels. Every text is given in Simplified Chinese and English
// and looked up through localized(). UI thread (localized() itself is safe anywhere).

#include "app/camera/camera_control_device.h"
#include "app/core/platform_texts.h"

#include <QString>
#include <optional>
#include <string_view>

namespace tarnel::camera_control_texts
{

inline constexpr SourceText windowTitle{"摄像头控制", "Camera Controls"};
inline constexpr SourceText resetToDefaults{"恢复默认值", "Reset to Defaults"};
inline constexpr SourceText noCamera{"无摄像头", "No camera"};

// The program's name for a control known by its key; none for an unknown key.
std::optional<SourceText> knownControlName(std::string_view key);
// The name to show: the known name in the current language, else the driver's.
QString controlName(const CameraControlInfo &control);
// A menu item's text: the known ones in the current language, else the driver's.
QString menuItemText(const CameraControlMenuItem &item);
// What the status line says when the device refused a value.
SourceText refusalMessage(CameraControlError error);

QString text(const SourceText &source);

} // namespace tarnel::camera_control_texts
