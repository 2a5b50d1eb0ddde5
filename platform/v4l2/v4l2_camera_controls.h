#pragma once
// The image controls of a V4L2 camera: listed with VIDIOC_QUERY_EXT_CTRL (and
// VIDIOC_QUERYMENU for the menus' items), read with VIDIOC_G_CTRL, set with VIDIOC_S_CTRL,
// and followed through V4L2_EVENT_CTRL events, which the driver sends whenever a value, a
// flag (inactive, say, when an automatic mode is switched on) or a range changes, whoever
// changed it. It works on a handle of its own to the video node, so capture is untouched and
// the events reach it like those of any other program.
//
// Threads: as CameraControlDevice states. The event thread polls the handle for POLLPRI and a
// wake-up eventfd; the destructor wakes it and waits for it.

#include "app/camera/camera_control_device.h"
#include "platform/v4l2/v4l2_device_io.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tarnel
{

class V4l2CameraControls final : public CameraControlDevice
{
  public:
    // Opens the node (non-blocking, read/write); null when it cannot be opened.
    static std::unique_ptr<V4l2CameraControls> open(std::shared_ptr<V4l2DeviceIo> io,
                                                    const std::string &devicePath);
    // Takes over an open handle.
    V4l2CameraControls(std::shared_ptr<V4l2DeviceIo> io, int fd);
    ~V4l2CameraControls() override;
    V4l2CameraControls(const V4l2CameraControls &) = delete;
    V4l2CameraControls &operator=(const V4l2CameraControls &) = delete;

    std::vector<CameraControlInfo> queryControls() override;
    CameraControlSetResult setControl(std::uint32_t id, std::int64_t value) override;
    void setChangeHandler(ChangeHandler handler) override;

  private:
    void subscribe(std::uint32_t id);
    void startEventThread();
    void eventLoop();
    void dequeueEvents();

    const std::shared_ptr<V4l2DeviceIo> io_;
    const int fd_;
    int wakeFd_ = -1;

    std::mutex handlerMutex_; // guards handler_
    ChangeHandler handler_;

    // Session queue only.
    std::set<std::uint32_t> subscribed_;
    std::thread eventThread_;
};

// The serial number of the USB device a video node belongs to ("serial" beside its USB
// interface in sysfs), or empty when it has none or is no USB camera. sysRoot is "/sys"
// except in tests.
std::string usbSerialOfVideoNode(const std::string &devicePath,
                                 const std::filesystem::path &sysRoot = "/sys");

} // namespace tarnel
