#pragma once
// The camera platform as the controller sees it: list the cameras, open one, give it a format
// and a frame rate, and stream its frames. The V4L2 backend (platform/v4l2) ships; the
// simulated backend (platform/simulated) runs the application and its tests without a camera.
//
// Threads: discoverDevices() opens every video node and may take a while: the controller calls
// it on its session queue, never on the UI thread. Everything else is called on the
// controller's session queue only. The frame sink is called on the backend's own capture
// thread, one frame at a time; it must return quickly (the controller hands the frame to its
// frame queue and returns). The stream-end handler is called once, on whatever thread saw the
// end, when a stream ends by itself; never after stopStreaming() or closeDevice() returned.

#include "app/camera/camera_control_device.h"
#include "app/camera/camera_control_store.h"
#include "app/camera/camera_device.h"
#include "app/camera/camera_frame.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnel
{

// A failed platform call, kept as a value: the errno (or library code) and the text shown
// after "Camera start failed: ".
struct CaptureError {
    int code = 0;
    std::string description;
};

// The result of a backend call that can fail; ok() when there is no error.
struct CaptureResult {
    bool failed = false;
    CaptureError error;

    static CaptureResult success() { return {}; }
    static CaptureResult failure(int code, std::string description)
    {
        return {true, {code, std::move(description)}};
    }
    bool ok() const { return !failed; }
};

// Opening a camera can fail (the device cannot be opened: an error to show) or be refused
// (the node opened but is no capture device we can stream from).
enum class OpenOutcome { Opened, Refused, Failed };
struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Opened;
    CaptureError error; // set for Failed
};

using FrameSink = std::function<void(CameraFramePtr frame)>;

// Why a stream ended without being asked to.
enum class StreamEndCause {
    Stalled,     // no frame for the stall timeout, even after a restart
    DeviceLost,  // the camera went away (unplugged, powered off)
    DeviceError, // the device failed otherwise (I/O error, refused restart)
};
struct StreamEnd {
    StreamEndCause cause = StreamEndCause::DeviceError;
    CaptureError error; // the platform's code and text, when there is one
};
using StreamEndHandler = std::function<void(const StreamEnd &end)>;

class CaptureBackend
{
  public:
    virtual ~CaptureBackend() = default;

    // The cameras attached now, in the platform's order (the controller sorts them).
    virtual std::vector<CameraDevice> discoverDevices() = 0;

    // Stops streaming and closes the open camera, if any. Safe to call when nothing is open.
    virtual void closeDevice() = 0;

    // Opens a camera for capture; closes the previous one first.
    virtual OpenResult openDevice(const CameraDevice &device) = 0;

    // Makes `format` the active format of the open camera and, when given, fixes its frame
    // rate (frames per second). Fails when the device refuses (busy, unplugged).
    virtual CaptureResult setFormat(const CameraFormat &format, std::optional<double> frameRate) = 0;

    // Prepares the stream's buffers and remembers where frames go, and whom to tell when the
    // stream ends by itself. False when the device refuses them; nothing streams until
    // startStreaming().
    virtual bool prepareOutput(FrameSink sink, StreamEndHandler ended = {}) = 0;

    // Starts delivering frames to the sink given to prepareOutput().
    virtual CaptureResult startStreaming() = 0;

    // Stops delivering frames; the camera stays open with its format and buffers. Returns once
    // the sink will not be called again.
    virtual void stopStreaming() = 0;

    virtual bool isStreaming() const = 0;

    // The image controls of a camera, on a handle of their own (capture is untouched and may
    // be closed first); null when the camera has none or cannot be asked.
    virtual std::unique_ptr<CameraControlDevice> openControls(const CameraDevice &device)
    {
        (void)device;
        return nullptr;
    }
    // The user-defaults group its control values are remembered under (see
    // camera_control_store.h), the same for the same camera whenever it comes back. Without a
    // USB serial number to tell it apart, a camera is known by its port.
    virtual std::string controlStoreGroup(const CameraDevice &device)
    {
        return cameraControlStoreGroup(device, "");
    }
};

} // namespace tarnel
