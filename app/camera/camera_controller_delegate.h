#pragma once
// The window's side of the camera controller. Every call arrives on the UI thread, queued,
// and only while both the controller and the delegate still exist.

#include <QImage>
#include <QString>
#include <optional>

namespace tarnel
{

class CameraController;
struct RegionPreviewImage;

class CameraControllerDelegate
{
  public:
    virtual ~CameraControllerDelegate() = default;

    // A preview image (Format_RGB32, in the frame's orientation) of the part of the camera frame
    // the controller's preview view asked for, with the region it shows.
    virtual void previewImageArrived(CameraController &controller, const RegionPreviewImage &preview) = 0;

    // A status text, already localized.
    virtual void cameraController(CameraController &controller, const QString &didChangeStatus) = 0;

    // Recording started or ended; the movie file's path, when there is one.
    virtual void cameraController(CameraController &controller, bool didChangeRecording,
                                  const std::optional<QString> &url) = 0;

    // The camera's stream ended by itself (unplugged, stalled after a restart, a device error)
    // and the controller has let go of the device: the camera is lost until it is started
    // again. Never sent for a stream that stop() or a later start() ended. The reason is
    // localized. An unplugged camera is usually also reported by the hotplug monitor; the two
    // arrive in no fixed order.
    virtual void cameraControllerDidLoseStream([[maybe_unused]] CameraController &controller,
                                               [[maybe_unused]] const QString &reason)
    {
    }
};

} // namespace tarnel
