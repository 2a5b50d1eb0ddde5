#pragma once
// Simulated cameras: a configurable set of microscopes that stream a moving, microscope-like
// test pattern with a visible frame counter, as real JPEG (TurboJPEG) or YUYV, at the size
// and rate asked for. Cameras can be plugged and unplugged while the program runs; the
// monitor made here reports it. `TarnelMac --demo` and the tests use this instead of V4L2.
//
// Threads: the system itself may be used from any thread (its camera list is locked). Each
// backend follows CaptureBackend's rules and streams on its own thread; the monitor lives on
// the UI thread and is told of plugging through queued calls.

#include "app/camera/capture_backend.h"
#include "app/camera/device_monitor.h"
#include "platform/simulated/simulated_camera_controls.h"
#include "platform/simulated/test_pattern.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnel
{

struct SimulatedCameraConfig {
    CameraDevice device;
    // Strength of the simulated sensor noise, 0 (clean) to 255. Noise makes the JPEG data
    // heavier to decode, as a real sensor's does.
    int noise = 0;
    TestPicture picture = TestPicture::Microscope;
    // Paced: frames at the format's rate on the backend's thread. Manual: only when
    // SimulatedCameraSystem::deliverFrame() is called (tests).
    bool paced = true;
    // Brightness, contrast, saturation, white balance, exposure and power line frequency
    // (see simulated_camera_controls.h), applied to the picture.
    bool imageControls = true;
};

// The default microscope: "GENERAL - UVC", 0x141000001b3f2002, MJPEG 3840 × 2160, 1920 × 1080,
// 1280 × 720 and 640 × 480 at 30 fps, external.
SimulatedCameraConfig defaultSimulatedMicroscope();

class SimulatedCameraSystem : public std::enable_shared_from_this<SimulatedCameraSystem>
{
  public:
    static std::shared_ptr<SimulatedCameraSystem> create(std::vector<SimulatedCameraConfig> cameras = {
                                                             defaultSimulatedMicroscope()});

    // A capture backend and a hotplug monitor that see this system's cameras.
    std::unique_ptr<CaptureBackend> createBackend();
    std::unique_ptr<DeviceMonitor> createMonitor();

    // Plugging: any thread. Unplugging a streaming camera ends its stream quietly, as a
    // vanished USB camera does.
    void plug(SimulatedCameraConfig camera);
    void unplug(const std::string &uniqueID);

    std::vector<CameraDevice> devices() const;

    // The image controls of a plugged camera (a handle of their own, as a second program
    // would open); null when it is not plugged or has none. A camera that is unplugged and
    // plugged again starts from its defaults, as a real one does.
    std::unique_ptr<CameraControlDevice> openControls(const std::string &uniqueID);
    // The controls' state itself, for tests and the demo to change them "from elsewhere".
    std::shared_ptr<SimulatedControlState> controlState(const std::string &uniqueID);

    // Manual cameras: makes every streaming manual camera deliver one frame now, on the
    // calling thread, stamped with this monotonic time. Returns how many frames went out.
    int deliverFrame(std::int64_t timestampNs);

    // One frame of the test pattern as the camera would send it (for benches and fuzzing).
    static CameraFramePtr makeFrame(PixelFormat format, int width, int height, int noise,
                                    std::uint64_t index);

    struct Shared; // the camera list and live streams, shared with backends and monitors

    explicit SimulatedCameraSystem(std::vector<SimulatedCameraConfig> cameras);
    ~SimulatedCameraSystem();

  private:
    std::shared_ptr<Shared> shared_;
};

} // namespace tarnel
