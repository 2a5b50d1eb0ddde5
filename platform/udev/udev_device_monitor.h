#pragma once
// Camera hotplug from udev: a netlink monitor on the video4linux subsystem whose socket is
// watched by a QSocketNotifier on the UI thread. An added node is described at once (QUERYCAP
// and the format lists) and reported when it is a capture camera; one that cannot be opened
// yet is tried again for a few seconds (ArrivingNodeRetry). A removed node is reported with
// the description it had, kept since it was first seen.
//
// Thread: UI thread only (created, started, notified, stopped, destroyed).

#include "app/camera/device_monitor.h"
#include "platform/udev/arriving_node_retry.h"
#include "platform/v4l2/v4l2_device_io.h"

#include <QElapsedTimer>

#include <map>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

namespace tarnel
{

class UdevDeviceMonitor final : public DeviceMonitor
{
  public:
    explicit UdevDeviceMonitor(std::shared_ptr<V4l2DeviceIo> io = systemV4l2DeviceIo());
    ~UdevDeviceMonitor() override;

    bool start(Handlers handlers) override;
    void stop() override;

  private:
    void readEvents();
    void reportConnected(const VideoNode &node, const CameraDevice &device);
    void scheduleRetry();

    const std::shared_ptr<V4l2DeviceIo> io_;
    Handlers handlers_;
    udev *udev_ = nullptr;
    udev_monitor *monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<std::string, CameraDevice> known_; // by device node path
    ArrivingNodeRetry arriving_;
    std::unique_ptr<QTimer> retryTimer_;
    QElapsedTimer clock_;
};

std::unique_ptr<DeviceMonitor> makeUdevDeviceMonitor();

} // namespace tarnel
