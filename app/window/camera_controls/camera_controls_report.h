#pragma once
// The camera's image controls as lines of the diagnostic report (English, like the report):
// a heading with the count, then one line per control with its driver name, key, value and
// what sets it apart (default, range, menu item, inactive, read-only). Pure; any thread.

#include "app/camera/camera_controls_session.h"

#include <QStringList>

namespace tarnel
{

// "Camera controls: 2"
// "  Brightness (brightness): 12 (default 0, range -64 to 64)"
// "  Auto Exposure (auto_exposure): 1 Manual Mode (default 3)"
// "  Exposure Time, Absolute (exposure_time_absolute): 156 (default 156, range 3 to 2047, inactive)"
// "Camera controls: no camera" while none streams.
QStringList cameraControlsReportLines(const CameraControlsSnapshot &snapshot);

} // namespace tarnel
