/*
 * Keeps a list of FakeControl records behind the V4l2DeviceIo calls. ioctl handles each request
 * under one lock, and both S_CTRL and the test's changeElsewhere go through assign. assign hands
 * each change to queueEvent, which appends to a queue kept for each handle. VIDIOC_DQEVENT takes
 * events from the front of that queue, and poll reports a handle as ready while its queue is not
 * empty. The public helpers before open() let a test inject a change or an errno, and read back
 * values, set calls, subscriptions and open handles.
 */
#pragma once
// A V4L2 node with image controls in memory, answering the control calls of V4l2DeviceIo the
// way uvcvideo does: QUERY_EXT_CTRL walks the controls with NEXT_CTRL, QUERYMENU answers the
// menu items (EINVAL for a gap), G_CTRL/S_CTRL read and write (EACCES while inactive, ERANGE
// out of range, or an errno the test asks for), and every change queues a V4L2_EVENT_CTRL for
// the handles that subscribed to that control, which poll() then reports as POLLPRI. Turning
// automatic exposure on makes the exposure time inactive, as the driver does.
//
// Threads: any; one mutex guards everything; poll() waits on a condition variable while
// watching the caller's other descriptors (the event thread's wake-up eventfd).

#include "platform/v4l2/v4l2_device_io.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <linux/videodev2.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tarnel::testing
{

// The fields are filled by position in the lists below, so the order minimum, maximum, step,
// defaultValue, value must stay as it is; flags and menu may be left out and then default to 0 and
// empty.
struct FakeControl {
    std::uint32_t id;
    std::string name;
    std::uint32_t type;
    std::int32_t minimum, maximum, step, defaultValue, value;
    std::uint32_t flags = 0;
    std::map<std::uint32_t, std::string> menu = {}; // index → name; indexes left out are gaps
};

// What a UVC microscope reports (a class heading first, as the driver lists one).
inline std::vector<FakeControl> uvcMicroscopeControls()
{
    // The NEXT_CTRL walk orders controls by id, not by their place in this vector. The
    // private-base control has the largest id, so it comes last, as the test expects. Auto
    // exposure starts at 3, not manual, which matches exposure time starting inactive; its menu
    // leaves out indexes 0 and 2.
    return {
        {V4L2_CID_USER_CLASS, "User Controls", V4L2_CTRL_TYPE_CTRL_CLASS, 0, 0, 0, 0, 0,
         V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY},
        {V4L2_CID_BRIGHTNESS, "Brightness", V4L2_CTRL_TYPE_INTEGER, -64, 64, 1, 0, 0},
        {V4L2_CID_CONTRAST, "Contrast", V4L2_CTRL_TYPE_INTEGER, 0, 64, 1, 32, 32},
        {V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, 1},
        {V4L2_CID_POWER_LINE_FREQUENCY,
         "Power Line Frequency",
         V4L2_CTRL_TYPE_MENU,
         0,
         2,
         1,
         1,
         1,
         0,
         {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}}},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, "White Balance Temperature", V4L2_CTRL_TYPE_INTEGER, 2800, 6500,
         10, 4600, 4600, V4L2_CTRL_FLAG_INACTIVE},
        {V4L2_CID_CAMERA_CLASS, "Camera Controls", V4L2_CTRL_TYPE_CTRL_CLASS, 0, 0, 0, 0, 0,
         V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY},
        {V4L2_CID_EXPOSURE_AUTO,
         "Auto Exposure",
         V4L2_CTRL_TYPE_MENU,
         0,
         3,
         1,
         3,
         3,
         0,
         {{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}},
        {V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", V4L2_CTRL_TYPE_INTEGER, 3, 2047, 1, 156, 156,
         V4L2_CTRL_FLAG_INACTIVE},
        {V4L2_CID_PRIVATE_BASE + 7, "Vendor LED Ring", V4L2_CTRL_TYPE_INTEGER, 0, 3, 1, 0, 0},
    };
}

class FakeV4l2ControlDevice final : public V4l2DeviceIo
{
  public:
    // The default gives every test the same microscope; a test can pass its own list to try other
    // controls.
    explicit FakeV4l2ControlDevice(std::vector<FakeControl> controls = uvcMicroscopeControls())
        : controls_(std::move(controls))
    {
    }

    // Another program sets a control: every subscribed handle hears of it.
    void changeElsewhere(std::uint32_t id, std::int32_t value)
    {
        std::lock_guard lock(mutex_);
        // An unknown id is ignored without an error. Origin -1 matches no handle, because handles
        // start at 200, so every subscriber is told of the change.
        if (FakeControl *control = find(id))
            assign(*control, value, -1);
    }
    // A nonzero errno is returned by every later S_CTRL on a known id until it is set back to 0.
    // It is checked before the inactive and range checks, so it takes the place of EACCES and
    // ERANGE.
    void refuseSetsWith(int error)
    {
        std::lock_guard lock(mutex_);
        refuseErrno_ = error;
    }
    std::int32_t value(std::uint32_t id)
    {
        std::lock_guard lock(mutex_);
        // -999 marks an unknown id; it lies outside every range in the default list.
        return find(id) ? find(id)->value : -999;
    }
    int setCalls() const
    {
        std::lock_guard lock(mutex_);
        return setCalls_;
    }
    // Returns the union over all handles, so one id subscribed on two handles counts once.
    std::set<std::uint32_t> subscriptions() const
    {
        std::lock_guard lock(mutex_);
        std::set<std::uint32_t> ids;
        for (const auto &[fd, subscribed] : subscribed_)
            ids.insert(subscribed.begin(), subscribed.end());
        return ids;
    }
    int openDescriptors() const
    {
        std::lock_guard lock(mutex_);
        return int(open_.size());
    }

    // The flags are ignored and any other path gives ENOENT. Handles only grow from 200, so a
    // closed handle number is never handed out again.
    int open(const char *path, int) override
    {
        std::lock_guard lock(mutex_);
        if (std::string(path) != "/dev/video0")
            return fail(ENOENT);
        const int fd = nextFd_++;
        open_.insert(fd);
        return fd;
    }
    int close(int fd) override
    {
        std::lock_guard lock(mutex_);
        // Subscriptions and queued events are dropped before the handle check, which is harmless
        // for an unknown fd because there is nothing to erase.
        subscribed_.erase(fd);
        events_.erase(fd);
        return open_.erase(fd) ? 0 : fail(EBADF);
    }
    // The fake has no buffers, so there is no streaming; only the control calls are modelled.
    void *mmap(std::size_t, int, off_t) override { return nullptr; }
    int munmap(void *, std::size_t) override { return 0; }

    int ioctl(int fd, unsigned long request, void *argument) override
    {
        std::lock_guard lock(mutex_);
        // Every request on a handle that is not open fails with EBADF before the request is looked
        // at; requests the fake does not know give ENOTTY.
        if (!open_.count(fd))
            return fail(EBADF);
        switch (request) {
        case VIDIOC_QUERY_EXT_CTRL: {
            auto *query = static_cast<v4l2_query_ext_ctrl *>(argument);
            const FakeControl *control = nullptr;
            if (query->id & V4L2_CTRL_FLAG_NEXT_CTRL) {
                // The flag bits are removed to leave the id to continue after. For example,
                // NEXT_CTRL | V4L2_CID_BRIGHTNESS picks the smallest larger id, which is contrast.
                // NEXT_CTRL | 0 starts at the user class heading, and after the largest id no
                // candidate remains, so the walk ends with EINVAL.
                const std::uint32_t after =
                    query->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
                for (const auto &candidate : controls_) {
                    if (candidate.id > after && (!control || candidate.id < control->id))
                        control = &candidate;
                }
            } else {
                // A plain id must match exactly; class heading ids match too.
                control = find(query->id);
            }
            if (!control)
                return fail(EINVAL);
            *query = {};
            query->id = control->id;
            query->type = control->type;
            // The structure was zeroed just before and at most size-1 bytes are copied, so the
            // name keeps its terminating zero.
            std::strncpy(query->name, control->name.c_str(), sizeof query->name - 1);
            query->minimum = control->minimum;
            query->maximum = control->maximum;
            // The structure's step field is unsigned 64-bit, while FakeControl keeps a signed
            // 32-bit step.
            query->step = std::uint64_t(control->step);
            query->default_value = control->defaultValue;
            query->flags = control->flags;
            query->elems = 1;
            return 0;
        }
        case VIDIOC_QUERYMENU: {
            auto *item = static_cast<v4l2_querymenu *>(argument);
            const FakeControl *control = find(item->id);
            // An index that the menu map leaves out gives EINVAL. This is how a gap looks, and the
            // caller skips it.
            if (!control || !control->menu.count(item->index))
                return fail(EINVAL);
            std::strncpy(reinterpret_cast<char *>(item->name), control->menu.at(item->index).c_str(),
                         sizeof item->name - 1);
            return 0;
        }
        case VIDIOC_G_CTRL: {
            auto *get = static_cast<v4l2_control *>(argument);
            const FakeControl *control = find(get->id);
            // The value is read even while the control is inactive; only setting it is refused.
            if (!control)
                return fail(EINVAL);
            get->value = control->value;
            return 0;
        }
        case VIDIOC_S_CTRL: {
            // The count goes up before any check, so refused and failed sets are counted too.
            ++setCalls_;
            auto *set = static_cast<v4l2_control *>(argument);
            FakeControl *control = find(set->id);
            if (!control)
                return fail(EINVAL);
            // The checks run in this order: unknown id gives EINVAL, then the injected errno, then
            // inactive gives EACCES, then out of range gives ERANGE. Step is not checked. For
            // example, brightness 500 is above 64 and gives ERANGE.
            if (refuseErrno_)
                return fail(refuseErrno_);
            if (control->flags & V4L2_CTRL_FLAG_INACTIVE)
                return fail(EACCES);
            if (set->value < control->minimum || set->value > control->maximum)
                return fail(ERANGE);
            // The setting handle is passed as origin, so its own subscription gets no value event
            // for this set.
            assign(*control, set->value, fd);
            return 0;
        }
        case VIDIOC_SUBSCRIBE_EVENT: {
            auto *subscription = static_cast<v4l2_event_subscription *>(argument);
            // The subscription's flags are ignored. Subscribing to the same id twice is one set
            // entry, so it changes nothing.
            if (subscription->type != V4L2_EVENT_CTRL || !find(subscription->id))
                return fail(EINVAL);
            subscribed_[fd].insert(subscription->id);
            return 0;
        }
        case VIDIOC_DQEVENT: {
            // operator[] may create an empty queue for the handle. Events come out in the order
            // they were queued, and an empty queue gives ENOENT, as the driver does.
            auto &pending = events_[fd];
            if (pending.empty())
                return fail(ENOENT);
            *static_cast<v4l2_event *>(argument) = pending.front();
            pending.pop_front();
            return 0;
        }
        default:
            return fail(ENOTTY);
        }
    }

    int poll(pollfd *fds, nfds_t count, int timeoutMs) override
    {
        // The deadline is only compared when timeoutMs is 0 or more, so a negative timeout waits
        // until something is ready.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock lock(mutex_);
        for (;;) {
            int ready = 0;
            for (nfds_t i = 0; i < count; ++i) {
                fds[i].revents = 0;
                // A descriptor the fake opened counts as ready only through queued events. Any
                // other descriptor is passed to the real poll with a zero timeout, so this loop
                // never blocks there.
                if (open_.count(fds[i].fd)) {
                    if (!events_[fds[i].fd].empty())
                        fds[i].revents = POLLPRI;
                } else {
                    pollfd other = fds[i];
                    if (::poll(&other, 1, 0) > 0)
                        fds[i].revents = other.revents;
                }
                ready += fds[i].revents ? 1 : 0;
            }
            // A zero timeout returns after one pass. The count is the number of entries with any
            // revents set.
            if (ready || (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline))
                return ready;
            // The real descriptors cannot wake the condition variable, so the wait is cut to 2 ms
            // and the loop checks them again; assign's notify only makes the fake's own events
            // come sooner.
            changed_.wait_for(lock, std::chrono::milliseconds(2));
        }
    }

  private:
    // Returns -1 with errno set, as the system calls that V4l2DeviceIo stands for do.
    int fail(int error)
    {
        errno = error;
        return -1;
    }
    // A linear search that returns the first control with the id, or null; the pointer stays valid
    // because controls_ never changes size.
    FakeControl *find(std::uint32_t id)
    {
        for (auto &control : controls_) {
            if (control.id == id)
                return &control;
        }
        return nullptr;
    }
    // Sets a value and queues the events; `origin` (the handle that set it) hears of the value
    // change only through controls it did not set, as V4L2 does without ALLOW_FEEDBACK.
    void assign(FakeControl &control, std::int32_t value, int origin)
    {
        // No range check here, so changeElsewhere can store any value.
        control.value = value;
        queueEvent(control, V4L2_EVENT_CTRL_CH_VALUE, origin);
        if (control.id == V4L2_CID_EXPOSURE_AUTO) {
            if (FakeControl *exposure = find(V4L2_CID_EXPOSURE_ABSOLUTE)) {
                const std::uint32_t before = exposure->flags;
                // Only V4L2_EXPOSURE_MANUAL makes exposure time active; every other auto exposure
                // value makes it inactive.
                exposure->flags = value == V4L2_EXPOSURE_MANUAL ? before & ~V4L2_CTRL_FLAG_INACTIVE
                                                                : before | V4L2_CTRL_FLAG_INACTIVE;
                // A flags event is queued only when the flags really changed. Setting 3 while the
                // control is already inactive queues none, and this event skips no handle, so the
                // setter hears of it too.
                if (exposure->flags != before)
                    queueEvent(*exposure, V4L2_EVENT_CTRL_CH_FLAGS, -1);
            }
        }
        // Wakes a poll() waiting in wait_for, so the event is seen without waiting out the 2 ms.
        changed_.notify_all();
    }
    void queueEvent(const FakeControl &control, std::uint32_t changes, int skipFd)
    {
        // Each event copies the control's fields as they are now. A later change queues a new
        // event and leaves events already queued as they were.
        for (const auto &[fd, ids] : subscribed_) {
            if (fd == skipFd || !ids.count(control.id))
                continue;
            v4l2_event event{};
            event.type = V4L2_EVENT_CTRL;
            event.id = control.id;
            event.u.ctrl.changes = changes;
            event.u.ctrl.type = control.type;
            event.u.ctrl.value = control.value;
            event.u.ctrl.flags = control.flags;
            event.u.ctrl.minimum = control.minimum;
            event.u.ctrl.maximum = control.maximum;
            event.u.ctrl.step = control.step;
            event.u.ctrl.default_value = control.defaultValue;
            events_[fd].push_back(event);
        }
    }

    // It is mutable so the const accessors can lock it. It also guards controls_, open_, the
    // counters and both maps.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<FakeControl> controls_;
    std::set<int> open_;
    int nextFd_ = 200;
    int refuseErrno_ = 0;
    int setCalls_ = 0;
    // Maps each handle to the control ids it subscribed to; close() erases the handle's entry.
    std::map<int, std::set<std::uint32_t>> subscribed_;
    // Maps each handle to its undelivered events, oldest first; poll and DQEVENT read from the
    // front.
    std::map<int, std::deque<v4l2_event>> events_;
};

} // namespace tarnel::testing
