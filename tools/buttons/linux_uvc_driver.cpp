/*
 * Finds the video4linux capture node and the evdev button node that belong to a USB device, given
 * its bus and device number, and opens them as the objects the rest of the tool reads. findNode
 * walks one udev subsystem and returns the first node that a predicate accepts. belongsTo ties a
 * node to the USB device through its busnum and devnum attributes. V4l2ControlNode runs UVC
 * extension-unit queries and brightness reads by ioctl. EvdevButtonInput polls its non-blocking
 * descriptor, drains waiting events into a queue and hands them out one at a time; each opened
 * object closes its descriptor when destroyed.
 */
#include "tools/buttons/linux_uvc_driver.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <libudev.h>
#include <linux/input.h>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnel::buttons
{
namespace
{

using tool::platformCodeFromErrno;

// Repeats the ioctl while a signal interrupts it with EINTR, so callers only see real failures;
// errno is left from the last attempt.
int retryIoctl(int fd, unsigned long request, void *argument)
{
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// Parses the sysfs attribute as decimal; a missing attribute is a mismatch rather than zero.
bool sysattrEquals(udev_device *device, const char *name, unsigned expected)
{
    const char *value = udev_device_get_sysattr_value(device, name);
    return value && std::strtoul(value, nullptr, 10) == expected;
}

// The USB device (not interface) above a node is ours when bus and device number match.
bool belongsTo(udev_device *node, const UsbDeviceAddress &address)
{
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device");
    return usb && sysattrEquals(usb, "busnum", address.bus) &&
           sysattrEquals(usb, "devnum", address.deviceAddress);
}

// Calls visit for every device of the subsystem until it returns true; gives that device's node.
std::optional<std::string> findNode(const char *subsystem, const std::function<bool(udev_device *)> &accept)
{
    // Every udev object created on the paths past this check is released before the function
    // returns.
    udev *context = udev_new();
    if (!context)
        return std::nullopt;
    std::optional<std::string> found;
    udev_enumerate *enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, subsystem);
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device *device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        const char *node = udev_device_get_devnode(device);
        // The node string belongs to the device, so it is copied into found before the device is
        // unreferenced below.
        if (node && accept(device))
            found = node;
        udev_device_unref(device);
        // Stops at the first accepted node; when several match, udev's scan order decides which
        // one is returned.
        if (found)
            break;
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return found;
}

class V4l2ControlNode final : public UvcControlNode
{
  public:
    V4l2ControlNode(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~V4l2ControlNode() override { close(fd_); }

    const std::string &path() const override { return path_; }

    PlatformCode queryExtensionUnit(std::uint8_t unit, std::uint8_t selector,
                                    std::span<std::uint8_t> value) override
    {
        uvc_xu_control_query query{};
        query.unit = unit;
        query.selector = selector;
        // UVC_GET_CUR reads the control's current value into the span; the size sent is the span's
        // length, cut to 16 bits.
        query.query = UVC_GET_CUR;
        query.size = std::uint16_t(value.size());
        query.data = value.data();
        // The buffer is zeroed first, so any bytes the query does not write read as zero.
        std::fill(value.begin(), value.end(), 0);
        return retryIoctl(fd_, UVCIOC_CTRL_QUERY, &query) < 0 ? platformCodeFromErrno(errno)
                                                              : tool::kCodeSuccess;
    }

    PlatformCode readBrightness(std::int32_t &value) override
    {
        // VIDIOC_G_CTRL fills control.value; the caller's value is written only on success.
        v4l2_control control{};
        control.id = V4L2_CID_BRIGHTNESS;
        if (retryIoctl(fd_, VIDIOC_G_CTRL, &control) < 0)
            return platformCodeFromErrno(errno);
        value = control.value;
        return tool::kCodeSuccess;
    }

  private:
    const std::string path_;
    const int fd_;
};

class EvdevButtonInput final : public ButtonInputDevice
{
  public:
    EvdevButtonInput(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~EvdevButtonInput() override { close(fd_); }

    const std::string &path() const override { return path_; }

    ButtonKeyEvent waitForKey(int timeoutMs) override
    {
        // The deadline covers the whole call, so a poll that wakes without a KEY_CAMERA event
        // shortens the next wait. For example, with timeoutMs 250 and a wake after 100 ms that
        // carries only other keys, the next poll waits about 150 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Events queued by an earlier drain are returned without polling.
        while (queued_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return {};
            pollfd readable{fd_, POLLIN, 0};
            const int ready = poll(&readable, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                return {}; // a stop signal: let the caller look at the run flag
            if (ready < 0)
                return {ButtonKeyEvent::Kind::Failed, platformCodeFromErrno(errno)};
            if (ready == 0)
                return {};
            // An error or hangup on the node is reported as no device rather than retried.
            if (readable.revents & (POLLERR | POLLHUP | POLLNVAL))
                return {ButtonKeyEvent::Kind::Failed, tool::kCodeNoDevice};
            const PlatformCode code = drain();
            if (code != tool::kCodeSuccess)
                return {ButtonKeyEvent::Kind::Failed, code};
        }
        const ButtonKeyEvent next = queued_.front();
        queued_.pop_front();
        return next;
    }

  private:
    // Reads every waiting event and queues the KEY_CAMERA presses and releases (repeats are skipped).
    PlatformCode drain()
    {
        // Takes up to 16 events per read. The loop keeps reading until the non-blocking descriptor
        // reports EAGAIN, so one drain empties everything that is waiting.
        input_event events[16];
        for (;;) {
            const ssize_t got = read(fd_, events, sizeof events);
            if (got < 0)
                return errno == EAGAIN || errno == EINTR ? tool::kCodeSuccess : platformCodeFromErrno(errno);
            // End of file on the node is treated as the device being gone.
            if (got == 0)
                return tool::kCodeNoDevice;
            for (std::size_t i = 0; i < std::size_t(got) / sizeof(input_event); ++i) {
                const input_event &event = events[i];
                // Only value 0 (release) and 1 (press) pass; evdev sends 2 for autorepeat.
                if (event.type != EV_KEY || event.code != KEY_CAMERA || event.value > 1)
                    continue;
                queued_.push_back({event.value ? ButtonKeyEvent::Kind::Press : ButtonKeyEvent::Kind::Release,
                                   tool::kCodeSuccess});
            }
        }
    }

    const std::string path_;
    const int fd_;
    // Holds presses and releases between calls, since one drain can yield several.
    std::deque<ButtonKeyEvent> queued_;
};

bool endsWith(const char *text, const char *suffix)
{
    const std::size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

} // namespace

std::optional<std::string> LinuxUvcDriver::findVideoNode(const UsbDeviceAddress &device)
{
    // uvcvideo also creates a metadata node; the capture node is the one with index 0.
    return findNode("video4linux", [&](udev_device *node) {
        const char *index = udev_device_get_sysattr_value(node, "index");
        // A node with no index attribute is accepted too, as long as it belongs to the device.
        return (!index || std::strcmp(index, "0") == 0) && belongsTo(node, device);
    });
}

std::optional<std::string> LinuxUvcDriver::findButtonInput(const UsbDeviceAddress &device)
{
    return findNode("input", [&](udev_device *node) {
        const char *devnode = udev_device_get_devnode(node);
        // The 16 characters compared are exactly the prefix /dev/input/event, so other nodes of
        // the same input device, such as /dev/input/mouseN, are skipped.
        if (!devnode || std::strncmp(devnode, "/dev/input/event", 16) != 0)
            return false;
        // phys is read from the parent input device, not from the event node; only an input device
        // whose phys ends in /button is taken.
        udev_device *inputDevice = udev_device_get_parent_with_subsystem_devtype(node, "input", nullptr);
        const char *phys = inputDevice ? udev_device_get_sysattr_value(inputDevice, "phys") : nullptr;
        return phys && endsWith(phys, "/button") && belongsTo(node, device);
    });
}

Opened<UvcControlNode> LinuxUvcDriver::openVideoNode(const std::string &path)
{
    // O_CLOEXEC keeps the descriptor out of programs started with exec; on failure the errno
    // becomes the returned code and no object is made.
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, platformCodeFromErrno(errno)};
    return {std::make_unique<V4l2ControlNode>(path, fd), tool::kCodeSuccess};
}

Opened<ButtonInputDevice> LinuxUvcDriver::openButtonInput(const std::string &path)
{
    // O_NONBLOCK is what lets EvdevButtonInput::drain stop at EAGAIN instead of blocking once the
    // waiting events have been read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, platformCodeFromErrno(errno)};
    return {std::make_unique<EvdevButtonInput>(path, fd), tool::kCodeSuccess};
}

} // namespace tarnel::buttons
