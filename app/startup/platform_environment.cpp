/*
 * Builds the MainWindowEnvironment for each mode. In the demo the camera backend and the device
 * monitor come from one simulated camera system. That system and the simulated sleep monitor are
 * also recorded in the DemoPlatform, so DemoControls can drive them. The system environment uses
 * V4L2 capture, udev hotplug, logind on the system bus and a USB button helper. Both use the Qt
 * scheduler.
 */
#include "app/startup/platform_environment.h"

#include "app/buttons/usb_button_helper.h"
#include "platform/camera_access/camera_access_check.h"
#include "platform/power/logind_sleep_wake_monitor.h"
#include "platform/power/simulated_sleep_wake_monitor.h"
#include "platform/simulated/simulated_camera_system.h"
#include "platform/udev/udev_device_monitor.h"
#include "platform/v4l2/v4l2_capture_backend.h"

#include <QDBusConnection>

namespace tarnel
{

MainWindowEnvironment makeDemoEnvironment(DemoPlatform &demo)
{
    auto system = SimulatedCameraSystem::create();
    // A shared pointer, so the DemoPlatform and the objects the environment gets from the system
    // share the one simulated system.
    demo.cameras = system;
    MainWindowEnvironment environment;
    environment.camera = CameraController::create(system->createBackend());
    environment.deviceMonitor = system->createMonitor();
    auto sleepWake = std::make_unique<SimulatedSleepWakeMonitor>();
    // The pointer is taken before ownership moves into the environment. The QPointer clears itself
    // when the monitor is destroyed.
    demo.sleepWake = sleepWake.get();
    environment.sleepWake = std::move(sleepWake);
    environment.scheduler = createQtUiScheduler();
    environment.demoMode = true;
    return environment;
}

MainWindowEnvironment makeSystemEnvironment()
{
    MainWindowEnvironment environment;
    environment.camera = CameraController::create(makeV4l2CaptureBackend());
    environment.deviceMonitor = makeUdevDeviceMonitor();
    // Without a system bus (a container, a minimal session) the monitor simply never fires.
    environment.sleepWake = std::make_unique<LogindSleepWakeMonitor>(QDBusConnection::systemBus());
    environment.scheduler = createQtUiScheduler();
    // Only the system environment sets a button helper.
    environment.buttonHelper = std::make_unique<USBButtonHelper>();
    return environment;
}

std::unique_ptr<CameraAccessCheck> makeCameraAccessCheck(bool demo)
{
    // The demo never probes real devices; it gets the fake check instead.
    if (demo)
        return std::make_unique<FakeCameraAccessCheck>(true);
    return std::make_unique<V4L2CameraAccessCheck>();
}

} // namespace tarnel
