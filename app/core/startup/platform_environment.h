#pragma once
// What the main window is built on: the real Linux platform (V4L2 cameras, udev hotplug,
// logind sleep on the system bus) or, with --demo, the simulated microscope.

#include "app/window/main_window_controller.h"

#include <memory>

namespace tarnel {

class CameraAccessCheck;

MainWindowEnvironment makeDemoEnvironment();
MainWindowEnvironment makeSystemEnvironment();

std::unique_ptr<CameraAccessCheck> makeCameraAccessCheck(bool demo);

}  // namespace tarnel
