#pragma once
// The window's side of the camera controller: what happened, with its typed cause. Only the
// window turns these into the texts the user sees. Every call arrives on the UI thread,
// queued, and only while both the controller and the delegate still exist.

#include "app/camera/capture_backend.h"
#include "app/camera/recording/recording_result.h"

#include <QImage>
#include <QString>

namespace tarnel
{

class CameraController;
struct RegionPreviewImage;

// Why a start did not give a running camera.
enum class CameraStartFailure : std::uint8_t {
    NoCameraFound,  // no capture camera is attached
    OpenFailed,     // the device could not be opened (OpenOutcome::Failed)
    InputRefused,   // the node opened but is no camera to stream from (OpenOutcome::Refused)
    FormatRejected, // the device refused the format or the frame rate
    OutputRefused,  // the device refused the stream's buffers
    StreamFailed,   // the stream would not start
};

struct CameraStartError {
    CameraStartFailure failure = CameraStartFailure::OpenFailed;
    CaptureError error; // the platform's code and text, when there is one
};

class CameraControllerDelegate
{
  public:
    virtual ~CameraControllerDelegate() = default;

    // A preview image (Format_RGB32, in the frame's orientation) of the part of the camera frame
    // the controller's preview view asked for, with the region it shows.
    virtual void previewImageArrived(CameraController &controller, const RegionPreviewImage &preview) = 0;

    // The camera started: its stream runs.
    virtual void cameraConnected([[maybe_unused]] CameraController &controller) {}

    // A start ended without a running camera.
    virtual void cameraStartFailed([[maybe_unused]] CameraController &controller,
                                   [[maybe_unused]] const CameraStartError &error)
    {
    }

    // The camera's stream ended by itself (unplugged, stalled after a restart, a device error)
    // and the controller has let go of the device: the camera is lost until it is started
    // again. Never sent for a stream that stop() or a later start() ended. An unplugged
    // camera is usually also reported by the hotplug monitor; the two arrive in no fixed order.
    virtual void cameraLost([[maybe_unused]] CameraController &controller,
                            [[maybe_unused]] const StreamEnd &end)
    {
    }

    // A recording started into the movie file at `path`.
    virtual void recordingStarted([[maybe_unused]] CameraController &controller,
                                  [[maybe_unused]] const QString &path)
    {
    }

    // A recording ended: saved, failed, or ended before any frame arrived.
    virtual void recordingEnded([[maybe_unused]] CameraController &controller,
                                [[maybe_unused]] const RecordingResult &result)
    {
    }
};

} // namespace tarnel
