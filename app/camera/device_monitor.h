#pragma once
// Camera hotplug notifications. The udev monitor (platform/udev) ships; the simulated monitor
// reports the simulated cameras being plugged and unplugged.
//
// Thread: created, started, stopped and destroyed on the UI thread; the handlers are called
// on the UI thread.

#include "app/camera/camera_device.h"

#include <functional>

namespace tarnel
{

class DeviceMonitor
{
  public:
    struct Handlers {
        // A capture camera appeared.
        std::function<void(const CameraDevice &device)> connected;
        // A capture camera disappeared; the record is the one it had before removal.
        std::function<void(const CameraDevice &device)> disconnected;
    };

    virtual ~DeviceMonitor() = default;

    // Starts reporting; false when the platform gives no notifications (nothing is reported
    // then, and the window falls back to its manual refresh).
    virtual bool start(Handlers handlers) = 0;
    virtual void stop() = 0;
};

} // namespace tarnel
