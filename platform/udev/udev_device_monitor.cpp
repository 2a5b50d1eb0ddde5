/*
 * Tracks video4linux nodes through a udev netlink monitor. start() opens the monitor, records the
 * cameras already attached in known_, and hands the monitor socket to a QSocketNotifier that calls
 * readEvents(). Add events go to arriving_, which reports a node through reportConnected() either
 * at once or after retries. Remove events drop any waiting retry and report the stored description
 * of a known node. retryTimer_ is single-shot: scheduleRetry() re-arms it for arriving_'s next due
 * time after each batch of events and each retry round, and clock_ gives every call the same
 * millisecond time base.
 */
#include "platform/udev/udev_device_monitor.h"

#include "platform/v4l2/video_node_catalog.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libudev.h>

namespace tarnel
{

// A node that opens is described through io_; one that does not yet open is described from sysfs
// alone. Both paths end in reportConnected().
UdevDeviceMonitor::UdevDeviceMonitor(std::shared_ptr<V4l2DeviceIo> io)
    : io_(std::move(io)),
      arriving_([this](const VideoNode &node) { return describeVideoNodeWithError(*io_, node); },
                describeUnopenedVideoNode,
                [this](const VideoNode &node, const CameraDevice &device) { reportConnected(node, device); }),
      retryTimer_(std::make_unique<QTimer>())
{
    retryTimer_->setSingleShot(true);
    // A retry round can let nodes go or push their next try later, so the single-shot timer is
    // armed again from the state left afterwards.
    QObject::connect(retryTimer_.get(), &QTimer::timeout, retryTimer_.get(), [this] {
        arriving_.retryDue(double(clock_.elapsed()));
        scheduleRetry();
    });
    clock_.start();
}

UdevDeviceMonitor::~UdevDeviceMonitor()
{
    stop();
}

bool UdevDeviceMonitor::start(Handlers handlers)
{
    // Stopping first lets start() be called again: the earlier monitor, notifier, retries and
    // known cameras are all released before new ones are made.
    stop();
    handlers_ = std::move(handlers);
    udev_ = udev_new();
    if (!udev_)
        return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        stop();
        return false;
    }
    // What is attached now, so that a later removal can be reported with its description.
    for (const VideoNode &node : listVideoNodes()) {
        // Nodes that cannot be described now are left out of known_, so their later removal is not
        // reported.
        if (auto device = describeVideoNode(*io_, node))
            known_[node.devicePath] = std::move(*device);
    }
    notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    return true;
}

void UdevDeviceMonitor::stop()
{
    // The notifier goes before the monitor is unreferenced, so the socket is no longer watched
    // once its descriptor is released.
    notifier_.reset();
    retryTimer_->stop();
    arriving_.clear();
    if (monitor_)
        udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_)
        udev_unref(udev_);
    udev_ = nullptr;
    known_.clear();
}

void UdevDeviceMonitor::readEvents()
{
    // The socket is non-blocking: drain everything that is there.
    while (udev_device *device = monitor_ ? udev_monitor_receive_device(monitor_) : nullptr) {
        const char *action = udev_device_get_action(device);
        const char *devnode = udev_device_get_devnode(device);
        const char *sysPath = udev_device_get_syspath(device);
        const std::string path = devnode ? devnode : "";
        // Only add and remove are handled; other actions, and events without a device node, are
        // passed over and released.
        if (action && !path.empty() && std::strcmp(action, "add") == 0) {
            arriving_.arrived({path, sysPath ? sysPath : ""}, double(clock_.elapsed()));
        } else if (action && !path.empty() && std::strcmp(action, "remove") == 0) {
            arriving_.removed(path);
            if (auto found = known_.find(path); found != known_.end()) {
                // The description is moved out before the entry is erased, so the handler gets
                // what the camera looked like when it was reported.
                const CameraDevice removed = std::move(found->second);
                known_.erase(found);
                if (handlers_.disconnected)
                    handlers_.disconnected(removed);
            }
        }
        udev_device_unref(device);
    }
    // Arrivals may have added waiting nodes and removals may have taken the last one, so the timer
    // follows the new state.
    scheduleRetry();
}

void UdevDeviceMonitor::reportConnected(const VideoNode &node, const CameraDevice &device)
{
    // Recorded before the handler runs, so a remove event that follows finds the camera and
    // reports it.
    known_[node.devicePath] = device;
    if (handlers_.connected)
        handlers_.connected(device);
}

void UdevDeviceMonitor::scheduleRetry()
{
    const std::optional<double> next = arriving_.nextRetryMs();
    if (!next) {
        retryTimer_->stop();
        return;
    }
    // The timer takes whole milliseconds, rounded up so it never fires early. For example, with
    // next at 1250 and elapsed at 1000.4, the wait of 249.6 becomes 250. A time already past gives
    // 0, which fires on the next event loop turn.
    const double wait = std::max(0.0, *next - double(clock_.elapsed()));
    retryTimer_->start(int(std::ceil(wait)));
}

std::unique_ptr<DeviceMonitor> makeUdevDeviceMonitor()
{
    return std::make_unique<UdevDeviceMonitor>();
}

} // namespace tarnel
