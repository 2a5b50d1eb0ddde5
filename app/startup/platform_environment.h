#pragma once
// What the main window is built on: the real Linux platform (V4L2 cameras, udev hotplug,
// logind sleep on the system bus) or, with --demo, the simulated microscope.

#include "app/window/main_window_controller.h"

#include <QPointer>
#include <memory>

namespace tarnel
{

class CameraAccessCheck;
class SimulatedCameraSystem;
class SimulatedSleepWakeMonitor;

// The simulated microscope and the simulated sleep, kept reachable so the demo can unplug,
// plug in, sleep and wake on request.
struct DemoPlatform {
    std::shared_ptr<SimulatedCameraSystem> cameras;
    QPointer<SimulatedSleepWakeMonitor> sleepWake;
};

MainWindowEnvironment makeDemoEnvironment(DemoPlatform &demo);
MainWindowEnvironment makeSystemEnvironment();

std::unique_ptr<CameraAccessCheck> makeCameraAccessCheck(bool demo);

} // namespace tarnel
