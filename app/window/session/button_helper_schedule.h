#pragma once
// When the microscope's button helper runs: started at once for a microscope with its own USB
// identity, otherwise on the camera's first frame or 1.2 s after the start, whichever comes
// first; stopped whenever the session restarts or ends; never in demo mode (the simulated
// microscope has no USB device behind it). Running the helper process itself belongs to the
// button client; this only decides when.
//
// Thread: UI thread only.

#include "app/window/session/camera_session_flow.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarnel
{

class ButtonHelperSchedule : public QObject, public CameraSessionObserver
{
    Q_OBJECT
  public:
    // `selectedDevice` answers the session's current camera.
    ButtonHelperSchedule(UiScheduler &scheduler, bool demoMode,
                         std::function<const CameraDevice *()> selectedDevice, QObject *parent = nullptr);
    ~ButtonHelperSchedule() override;

    void cameraSessionStarting(const CameraDevice *device) override;
    void cameraSessionEnded() override;
    void cameraFrameShown() override;

    bool helperRunning() const { return helperRunning_; }
    const QString &startReason() const { return startReason_; }
    void stop();

  private:
    void startNow(const CameraDevice *device, const QString &reason);

    bool demoMode_;
    std::function<const CameraDevice *()> selectedDevice_;
    std::unique_ptr<UiTimer> restartTimer_;
    bool pendingStartAfterFirstFrame_ = false;
    bool helperRunning_ = false;
    QString startReason_;
};

} // namespace tarnel
