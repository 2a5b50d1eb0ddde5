#pragma once
// What the controls window shows and does, on the UI thread: the visible controls of the
// camera that streams now, in display order, kept up to date from the controls session; the
// values the user gives, thinned out while a slider is dragged and sent to the session (which
// sets them on the session queue); and the refusals the device answers with.
//
// Threads: the UI thread only. News from the session arrives through queued calls that do
// nothing once the model is gone.

#include "app/camera/camera_control_coalescer.h"
#include "app/camera/camera_controls_session.h"
#include "app/core/ui_scheduler.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace tarnel
{

class CameraControlsModel
{
  public:
    CameraControlsModel(std::shared_ptr<CameraControlsSession> session, UiScheduler &scheduler);
    ~CameraControlsModel();
    CameraControlsModel(const CameraControlsModel &) = delete;
    CameraControlsModel &operator=(const CameraControlsModel &) = delete;

    bool hasCamera() const { return hasCamera_; }
    // The controls to show, in display order (see visibleCameraControls()).
    const std::vector<CameraControlInfo> &controls() const { return controls_; }
    const CameraControlInfo *control(std::uint32_t id) const;

    // The user moved a control: the shown value follows at once, the device soon after.
    void setValue(std::uint32_t id, std::int64_t value);
    // A drag ended: whatever is still waiting goes out now.
    void finishEditing();
    void resetToDefaults();

    // Called on the UI thread when the list or a value changed, and when a value was refused
    // (after the list already shows the device's value again).
    std::function<void()> controlsChanged;
    std::function<void(const CameraControlRefusal &refusal)> refused;

  private:
    void receive(const CameraControlsSnapshot &snapshot);

    const std::shared_ptr<CameraControlsSession> session_;
    std::unique_ptr<QObject> context_; // the queued calls' receiver; dies with the model
    CameraControlCoalescer coalescer_;
    bool hasCamera_ = false;
    std::vector<CameraControlInfo> controls_;
};

} // namespace tarnel
