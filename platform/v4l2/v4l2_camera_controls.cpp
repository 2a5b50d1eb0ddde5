/*
 * Wraps one V4L2 handle to a camera's controls. queryControls() walks the driver's control list,
 * reads current values and menu items, and subscribes to change events for every control not
 * disabled. setControl() writes a single value. setChangeHandler() installs the callback and
 * starts a thread that polls the handle for events and a wake eventfd for shutdown. The thread
 * copies the handler under handlerMutex_ before each call. The destructor clears the handler,
 * wakes and joins the thread, and only then closes the descriptors. usbSerialOfVideoNode() reads a
 * node's USB serial number from sysfs.
 */
#include "platform/v4l2/v4l2_camera_controls.h"

#include "app/camera/camera_control_catalog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tarnel
{

namespace
{

CameraControlType controlType(std::uint32_t type)
{
    switch (type) {
    case V4L2_CTRL_TYPE_INTEGER:
        return CameraControlType::Integer;
    case V4L2_CTRL_TYPE_BOOLEAN:
        return CameraControlType::Boolean;
    case V4L2_CTRL_TYPE_MENU:
        return CameraControlType::Menu;
    case V4L2_CTRL_TYPE_INTEGER_MENU:
        return CameraControlType::IntegerMenu;
    case V4L2_CTRL_TYPE_BUTTON:
        return CameraControlType::Button;
    default:
        return CameraControlType::Other;
    }
}

// Only controls with one readable scalar value are read with VIDIOC_G_CTRL. Buttons carry no
// value, write-only controls cannot be read, and arrays do not fit v4l2_control.
bool hasPlainValue(const v4l2_query_ext_ctrl &query)
{
    const CameraControlType type = controlType(query.type);
    return type != CameraControlType::Button && type != CameraControlType::Other &&
           !(query.flags & V4L2_CTRL_FLAG_WRITE_ONLY) && query.elems <= 1;
}

// The driver's name fields are fixed-size arrays that need not end in a NUL. strnlen stops at the
// capacity when no NUL is there.
std::string fixedText(const char *text, std::size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

// A control another handle holds (GRABBED) cannot be changed here either, for now.
bool isInactive(std::uint32_t flags)
{
    return flags & (V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_GRABBED);
}

} // namespace

std::unique_ptr<V4l2CameraControls> V4l2CameraControls::open(std::shared_ptr<V4l2DeviceIo> io,
                                                             const std::string &devicePath)
{
    if (!io || devicePath.empty())
        return nullptr;
    // If the eventfd in the constructor fails, wakeFd_ stays -1. The controls still work then, but
    // startEventThread() never runs the event thread.
    const int fd = io->open(devicePath.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return std::make_unique<V4l2CameraControls>(std::move(io), fd);
}

V4l2CameraControls::V4l2CameraControls(std::shared_ptr<V4l2DeviceIo> io, int fd)
    : io_(std::move(io)), fd_(fd), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

V4l2CameraControls::~V4l2CameraControls()
{
    // Clearing the handler first means an event dequeued during shutdown finds no callback to
    // call.
    setChangeHandler({});
    if (eventThread_.joinable()) {
        // The eventfd write makes the blocking poll return, so join() does not wait forever. The
        // handles are closed only after the thread has ended, so it never polls a closed
        // descriptor.
        eventfd_write(wakeFd_, 1);
        eventThread_.join();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (fd_ >= 0)
        io_->close(fd_);
}

std::vector<CameraControlInfo> V4l2CameraControls::queryControls()
{
    std::vector<CameraControlInfo> controls;
    v4l2_query_ext_ctrl query{};
    // With V4L2_CTRL_FLAG_NEXT_CTRL, the driver returns the first control whose id is above the
    // given one. Starting from the bare flag lists the controls from the start, and the loop ends
    // when the driver has no next one and the ioctl fails.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (io_->ioctl(fd_, VIDIOC_QUERY_EXT_CTRL, &query) == 0) {
        const std::uint32_t id = query.id;
        // Control-class entries are group headings with no value, so they are skipped.
        if (query.type != V4L2_CTRL_TYPE_CTRL_CLASS) {
            CameraControlInfo control;
            control.id = id;
            control.name = fixedText(query.name, sizeof query.name);
            control.key = cameraControlKey(control.name);
            control.type = controlType(query.type);
            control.minimum = query.minimum;
            control.maximum = query.maximum;
            control.step = std::int64_t(query.step);
            control.defaultValue = query.default_value;
            // Starts at the default and is replaced by the current value when that can be read. A
            // failed read leaves the default.
            control.value = query.default_value;
            control.inactive = isInactive(query.flags);
            control.readOnly = query.flags & V4L2_CTRL_FLAG_READ_ONLY;
            control.disabled = query.flags & V4L2_CTRL_FLAG_DISABLED;
            if (hasPlainValue(query)) {
                v4l2_control current{};
                current.id = id;
                if (io_->ioctl(fd_, VIDIOC_G_CTRL, &current) == 0)
                    control.value = current.value;
            }
            if (control.type == CameraControlType::Menu || control.type == CameraControlType::IntegerMenu) {
                // Every index from minimum to maximum is asked for, and indexes the driver refuses
                // are skipped. For example, minimum 0, maximum 3 and index 2 refused gives three
                // items with indexes 0, 1 and 3.
                for (std::int64_t index = query.minimum; index <= query.maximum; ++index) {
                    v4l2_querymenu item{};
                    item.id = id;
                    item.index = std::uint32_t(index);
                    if (io_->ioctl(fd_, VIDIOC_QUERYMENU, &item) != 0)
                        continue; // a gap in the menu
                    control.menuItems.push_back(
                        {index, control.type == CameraControlType::Menu
                                    ? fixedText(reinterpret_cast<const char *>(item.name), sizeof item.name)
                                    : std::to_string(item.value)});
                }
            }
            // subscribed_ keeps a repeated queryControls() from subscribing the same control
            // twice.
            if (!control.disabled)
                subscribe(id);
            controls.push_back(std::move(control));
        }
        // The driver filled the structure with the last control's data, so it is cleared before
        // asking for the one after that id.
        query = {};
        query.id = id | V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

CameraControlSetResult V4l2CameraControls::setControl(std::uint32_t id, std::int64_t value)
{
    v4l2_control control{};
    control.id = id;
    control.value = std::int32_t(value);
    if (io_->ioctl(fd_, VIDIOC_S_CTRL, &control) == 0)
        return {};
    // errno is saved at once, before anything else can overwrite it.
    const int error = errno;
    return {cameraControlErrorFromErrno(error), error};
}

void V4l2CameraControls::setChangeHandler(ChangeHandler handler)
{
    // Read before the move, which leaves handler empty. A handler that is cleared does not stop
    // the thread; the thread then just finds no callback.
    const bool wanted = bool(handler);
    {
        std::lock_guard lock(handlerMutex_);
        handler_ = std::move(handler);
    }
    if (wanted)
        startEventThread();
}

void V4l2CameraControls::subscribe(std::uint32_t id)
{
    if (subscribed_.count(id))
        return;
    v4l2_event_subscription subscription{};
    subscription.type = V4L2_EVENT_CTRL;
    subscription.id = id;
    if (io_->ioctl(fd_, VIDIOC_SUBSCRIBE_EVENT, &subscription) == 0)
        subscribed_.insert(id);
}

void V4l2CameraControls::startEventThread()
{
    // Started at most once, and never without the wake eventfd, since nothing could then end it.
    if (eventThread_.joinable() || wakeFd_ < 0)
        return;
    eventThread_ = std::thread([this] { eventLoop(); });
}

void V4l2CameraControls::eventLoop()
{
    for (;;) {
        // V4L2 signals pending events as POLLPRI. The timeout of -1 waits until an event or a
        // wake-up comes.
        pollfd fds[2] = {{fd_, POLLPRI, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = io_->poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A wake-up means destruction, so the loop returns without reading pending events.
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLPRI)
            dequeueEvents();
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return; // the camera is gone; its stream reports that
    }
}

void V4l2CameraControls::dequeueEvents()
{
    // Drains every pending event, since one POLLPRI can stand for several.
    for (;;) {
        v4l2_event event{};
        if (io_->ioctl(fd_, VIDIOC_DQEVENT, &event) != 0)
            return; // ENOENT: nothing more pending
        if (event.type != V4L2_EVENT_CTRL)
            continue;
        const auto &ctrl = event.u.ctrl;
        CameraControlChange change;
        change.id = event.id;
        // 64-bit controls carry their value in value64, and the others in value.
        change.value = ctrl.type == V4L2_CTRL_TYPE_INTEGER64 ? ctrl.value64 : ctrl.value;
        change.minimum = ctrl.minimum;
        change.maximum = ctrl.maximum;
        change.step = ctrl.step;
        change.defaultValue = ctrl.default_value;
        change.inactive = isInactive(ctrl.flags);
        change.readOnly = ctrl.flags & V4L2_CTRL_FLAG_READ_ONLY;
        change.disabled = ctrl.flags & V4L2_CTRL_FLAG_DISABLED;
        ChangeHandler handler;
        {
            std::lock_guard lock(handlerMutex_);
            // The handler is copied under the lock and called outside it. This way a handler may
            // call setChangeHandler(), and a slow handler does not hold up one being replaced.
            handler = handler_;
        }
        if (handler)
            handler(change);
    }
}

std::string usbSerialOfVideoNode(const std::string &devicePath, const std::filesystem::path &sysRoot)
{
    std::error_code error;
    // /dev/v4l/by-id/... links lead to the node itself.
    const std::filesystem::path node = std::filesystem::canonical(devicePath, error);
    const std::string name = (error ? std::filesystem::path(devicePath) : node).filename().string();
    if (name.empty())
        return {};
    // The node's device is the USB interface (1-2:1.0); the USB device (1-2) is its parent.
    const std::filesystem::path interface =
        std::filesystem::canonical(sysRoot / "class" / "video4linux" / name / "device", error);
    if (error)
        return {};
    std::ifstream file(interface.parent_path() / "serial");
    std::string serial;
    // A missing file leaves serial empty, so a node without a serial number gives an empty string.
    std::getline(file, serial);
    while (!serial.empty() && (serial.back() == ' ' || serial.back() == '\n' || serial.back() == '\r'))
        serial.pop_back();
    return serial;
}

} // namespace tarnel
