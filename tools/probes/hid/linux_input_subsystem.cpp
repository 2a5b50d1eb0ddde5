#include "tools/probes/hid/linux_input_subsystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <linux/input.h>
#include <map>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

#include <libudev.h>

namespace tarnel::probes
{

namespace
{

using tool::platformCodeFromErrno;

constexpr std::size_t kEventsPerRead = 64;

std::optional<std::string> sysattr(udev_device *device, const char *name)
{
    if (device == nullptr)
        return std::nullopt;
    const char *value = udev_device_get_sysattr_value(device, name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::uint16_t hexAttribute(udev_device *device, const char *name)
{
    const std::optional<std::string> text = sysattr(device, name);
    if (!text)
        return 0;
    return static_cast<std::uint16_t>(std::strtoul(text->c_str(), nullptr, 16));
}

bool isEventDevice(udev_device *device)
{
    const char *sysname = udev_device_get_sysname(device);
    return sysname != nullptr && std::string_view(sysname).starts_with("event");
}

std::optional<InputDeviceDescription> describe(udev_device *device)
{
    const char *node = udev_device_get_devnode(device);
    const char *syspath = udev_device_get_syspath(device);
    if (!isEventDevice(device) || node == nullptr || syspath == nullptr)
        return std::nullopt;
    InputDeviceDescription description;
    description.node = node;
    description.syspath = syspath;
    // The parents belong to the device and are freed with it.
    udev_device *input = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    description.reportsHidUsages =
        udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr) != nullptr;
    if (usb != nullptr) {
        description.hasUsbAncestor = true;
        description.vendorId = hexAttribute(usb, "idVendor");
        description.productId = hexAttribute(usb, "idProduct");
        description.manufacturer = sysattr(usb, "manufacturer");
        description.product = sysattr(usb, "product");
    } else {
        // Built-in and virtual devices have no USB strings; their input device has ids and a name.
        description.vendorId = hexAttribute(input, "id/vendor");
        description.productId = hexAttribute(input, "id/product");
        description.product = sysattr(input, "name");
    }
    return description;
}

class LinuxInputSubsystem final : public InputSubsystem
{
  public:
    LinuxInputSubsystem(udev *context, int stopFd) : udev_(context), stopFd_(stopFd) {}
    ~LinuxInputSubsystem() override
    {
        for (const auto &[syspath, fd] : openDevices_)
            ::close(fd);
        if (monitor_ != nullptr)
            udev_monitor_unref(monitor_);
        udev_unref(udev_);
    }

    PlatformCode startMonitor() override
    {
        // Events from udev arrive after its rules have set the node's permissions; without a running udev
        // (a container, a minimal system) the kernel's own events are all there is, and devtmpfs has made
        // the node by then.
        const char *source = ::access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
        errno = 0;
        monitor_ = udev_monitor_new_from_netlink(udev_, source);
        if (monitor_ == nullptr)
            return platformCodeFromErrno(errno != 0 ? errno : EPROTONOSUPPORT);
        int status = udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr);
        if (status >= 0)
            status = udev_monitor_enable_receiving(monitor_);
        if (status < 0)
            return platformCodeFromErrno(-status);
        return tool::kCodeSuccess;
    }

    std::vector<InputDeviceDescription> presentDevices() override
    {
        std::vector<InputDeviceDescription> devices;
        udev_enumerate *enumerate = udev_enumerate_new(udev_);
        if (enumerate == nullptr)
            return devices;
        udev_enumerate_add_match_subsystem(enumerate, "input");
        udev_enumerate_add_match_sysname(enumerate, "event*");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device *device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
            if (device == nullptr)
                continue;
            if (std::optional<InputDeviceDescription> description = describe(device))
                devices.push_back(std::move(*description));
            udev_device_unref(device);
        }
        udev_enumerate_unref(enumerate);
        return devices;
    }

    PlatformCode openDevice(const InputDeviceDescription &device) override
    {
        if (openDevices_.contains(device.syspath))
            return tool::kCodeSuccess;
        const int fd = ::open(device.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return platformCodeFromErrno(errno);
        // Time stamps on the monotonic clock, like the uptime-based stamps of HID values elsewhere; a
        // kernel that refuses keeps the wall clock.
        int clock = CLOCK_MONOTONIC;
        ::ioctl(fd, EVIOCSCLOCKID, &clock);
        openDevices_.emplace(device.syspath, fd);
        return tool::kCodeSuccess;
    }

    void closeDevice(const std::string &syspath) override
    {
        const auto found = openDevices_.find(syspath);
        if (found == openDevices_.end())
            return;
        ::close(found->second);
        openDevices_.erase(found);
    }

    InputHappening waitForHappening() override
    {
        while (pending_.empty() && !stopped_)
            waitOnce();
        if (stopped_)
            return {};
        InputHappening next = std::move(pending_.front());
        pending_.pop_front();
        return next;
    }

  private:
    void waitOnce()
    {
        std::vector<pollfd> fds;
        std::vector<std::string> deviceOrder;
        fds.push_back({stopFd_, POLLIN, 0});
        fds.push_back({udev_monitor_get_fd(monitor_), POLLIN, 0});
        for (const auto &[syspath, fd] : openDevices_) {
            fds.push_back({fd, POLLIN, 0});
            deviceOrder.push_back(syspath);
        }
        if (::poll(fds.data(), fds.size(), -1) < 0)
            return; // EINTR: the signal's byte is in the pipe by now
        if (fds[0].revents != 0) {
            stopped_ = true;
            return;
        }
        if (fds[1].revents & POLLIN)
            receiveDeviceChange();
        for (std::size_t i = 0; i < deviceOrder.size(); ++i)
            if (fds[i + 2].revents != 0)
                readEvents(deviceOrder[i]);
    }

    void receiveDeviceChange()
    {
        udev_device *device = udev_monitor_receive_device(monitor_);
        if (device == nullptr)
            return;
        const char *action = udev_device_get_action(device);
        const std::string_view what = action != nullptr ? action : "";
        if (what == "add") {
            if (std::optional<InputDeviceDescription> description = describe(device)) {
                InputHappening added;
                added.kind = InputHappening::Kind::DeviceAdded;
                added.device = std::move(*description);
                pending_.push_back(std::move(added));
            }
        } else if (what == "remove" && isEventDevice(device)) {
            const std::string syspath = udev_device_get_syspath(device);
            closeDevice(syspath);
            pending_.push_back(removed(syspath));
        }
        udev_device_unref(device);
    }

    void readEvents(const std::string &syspath)
    {
        const auto found = openDevices_.find(syspath);
        if (found == openDevices_.end())
            return; // closed by a remove event of the same wake-up
        const int fd = found->second;
        input_event raw[kEventsPerRead];
        const ssize_t bytes = ::read(fd, raw, sizeof raw);
        if (bytes < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (bytes <= 0) {
            // ENODEV: unplugged. The monitor's remove event may follow; the probe forgets a device once.
            closeDevice(syspath);
            pending_.push_back(removed(syspath));
            return;
        }
        InputHappening events;
        events.kind = InputHappening::Kind::Events;
        events.syspath = syspath;
        for (std::size_t i = 0; i < std::size_t(bytes) / sizeof(input_event); ++i) {
            const input_event &event = raw[i];
            const std::uint64_t timeNs = std::uint64_t(event.input_event_sec) * 1000000000ull +
                                         std::uint64_t(event.input_event_usec) * 1000ull;
            events.events.push_back({timeNs, event.type, event.code, event.value});
        }
        pending_.push_back(std::move(events));
    }

    static InputHappening removed(const std::string &syspath)
    {
        InputHappening happening;
        happening.kind = InputHappening::Kind::DeviceRemoved;
        happening.syspath = syspath;
        return happening;
    }

    udev *udev_;
    int stopFd_;
    udev_monitor *monitor_ = nullptr;
    std::map<std::string, int> openDevices_; // syspath -> evdev file descriptor
    std::deque<InputHappening> pending_;     // found by the last poll, not yet handed out
    bool stopped_ = false;
};

} // namespace

std::unique_ptr<InputSubsystem> createLinuxInputSubsystem(int stopFd)
{
    udev *context = udev_new();
    if (context == nullptr)
        return nullptr;
    return std::make_unique<LinuxInputSubsystem>(context, stopFd);
}

} // namespace tarnel::probes
