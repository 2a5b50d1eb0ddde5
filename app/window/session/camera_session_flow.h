#pragma once
// The camera session as the window runs it: the device list and the choice of camera and
// resolution, starting the camera, unplug and plug-in with the reconnect checks, sleep and
// wake, and the camera controller's calls (it is the controller's delegate). What the user
// sees of it goes to the overlay presenter and the status line; frames go to the view state.
//
// Thread: UI thread only. Delays run on UiTimers holding the flow through a QPointer; the
// device monitor and the sleep monitor call in on the UI thread. The camera list is asked of
// the controller, which lists on its session queue; the answer comes back later on the UI
// thread, and only the newest request's answer is used.

#include "app/camera/camera_controller_delegate.h"
#include "app/camera/camera_device.h"
#include "app/camera/camera_resolution.h"
#include "app/core/ui_scheduler.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class QColor;
class QComboBox;

namespace tarnel
{

class CameraController;
class DeviceMonitor;
class PreviewOverlayPresenter;
class RecordingControl;
class SleepWakeMonitor;
class StatusLine;
class ViewState;

// Told when the session starts a camera, ends, or shows its first frames; the physical button
// helper follows the session through it.
class CameraSessionObserver
{
  public:
    virtual ~CameraSessionObserver() = default;
    // A camera is being started (`device` is none when there is no camera to start).
    virtual void cameraSessionStarting(const CameraDevice *device) = 0;
    // The camera was stopped by unplug or sleep.
    virtual void cameraSessionEnded() = 0;
    // A frame of the running camera was shown.
    virtual void cameraFrameShown() = 0;
};

class CameraSessionFlow : public QObject, public CameraControllerDelegate
{
    Q_OBJECT
  public:
    struct Parts {
        std::shared_ptr<CameraController> camera; // may be null: no engine
        DeviceMonitor *deviceMonitor = nullptr;   // may be null
        SleepWakeMonitor *sleepWake = nullptr;    // may be null
        UiScheduler *scheduler = nullptr;
        QComboBox *devicePopup = nullptr;
        QComboBox *resolutionPopup = nullptr;
        PreviewOverlayPresenter *overlays = nullptr;
        StatusLine *status = nullptr;
        ViewState *view = nullptr;
        RecordingControl *recording = nullptr;
        CameraSessionObserver *observer = nullptr; // may be null
    };

    // Everything in `parts` is borrowed and must outlive the flow. Becomes the camera's delegate
    // and starts listening to the device and sleep monitors.
    explicit CameraSessionFlow(Parts parts, QObject *parent = nullptr);
    ~CameraSessionFlow() override;

    // Stops listening, stops the camera and lets go of it as delegate. Waits for a recording
    // that was running to be finished, so quitting never loses it.
    void shutDown();

    // CameraControllerDelegate
    void previewImageArrived(CameraController &controller, const RegionPreviewImage &preview) override;
    void cameraConnected(CameraController &controller) override;
    void cameraStartFailed(CameraController &controller, const CameraStartError &error) override;
    void cameraLost(CameraController &controller, const StreamEnd &end) override;
    void recordingStarted(CameraController &controller, const QString &path) override;
    void recordingEnded(CameraController &controller, const RecordingResult &result) override;

    // Asks for the camera list; when it arrives, fills the pop-ups and starts the camera.
    void refreshDevicesAndStart();
    void startSelectedCamera();
    const CameraDevice *selectedCameraDevice() const;
    void deviceChanged();
    void resolutionChanged();
    void updateResolutionPopup(std::optional<CameraResolution> selected);
    void captureDeviceWasDisconnected(const CameraDevice &device);
    void captureDeviceWasConnected(const CameraDevice *device);
    void scheduleAutoReconnect(double delay);
    void workspaceWillSleep();
    void workspaceDidWake();

    CameraResolution currentResolution() const { return currentResolution_; }
    const std::vector<CameraResolution> &availableResolutions() const { return availableResolutions_; }
    bool waitingForMicroscopeReconnect() const { return waitingForMicroscopeReconnect_; }
    qint64 reconnectRetryCount() const { return reconnectRetryCount_; }
    bool isReconnectPending() const;
    bool acceptsCameraFrames() const { return acceptsCameraFrames_; }
    // A camera list was asked for and has not arrived yet.
    bool isListingDevices() const { return listingDevices_; }

  private:
    void showUnavailable();
    void showReconnecting();
    using DeviceListAnswer = void (CameraSessionFlow::*)(std::vector<CameraDevice> devices);
    void listDevices(DeviceListAnswer answer);
    void cancelDeviceListing();
    void startWithDevices(std::vector<CameraDevice> devices);
    void runAutoReconnectCheck();
    void autoReconnectCheckListed(std::vector<CameraDevice> devices);
    void releaseSleepDelayWhenRecordingFinished();
    void recordingFinished();
    void endSessionForUnplugOrSleep();

    Parts parts_;
    std::unique_ptr<UiTimer> autoReconnectTimer_;
    std::unique_ptr<UiTimer> sleepDelayReleaseTimer_;

    std::vector<CameraDevice> devices_;
    CameraResolution currentResolution_{1920, 1080, 30};
    std::vector<CameraResolution> availableResolutions_;
    bool hasUserSelectedResolution_ = false;
    qint64 reconnectRetryCount_ = 0;
    bool waitingForMicroscopeReconnect_ = false;
    bool acceptsCameraFrames_ = false; // false from the flow's stop() of the camera to its next start()
    bool sleepDelayAwaitsRecordingEnd_ = false;
    std::uint64_t deviceListRequest_ = 0; // numbers the requests; only the newest answer counts
    bool listingDevices_ = false;
};

} // namespace tarnel
