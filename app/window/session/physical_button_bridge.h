#pragma once
// Connects the microscope's physical buttons to the window: the camera session tells the
// button side when a camera starts, ends or shows frames, and the button side reaches the
// window's zoom steps, snapshots and status line through here.
//
// Thread: UI thread only.

#include "app/buttons/button_helper_client.h"
#include "app/buttons/physical_button_actions.h"
#include "app/buttons/physical_button_controller.h"
#include "app/window/actions/window_command.h"
#include "app/window/session/camera_session_flow.h"

#include <functional>
#include <memory>

namespace tarnel
{

class PhysicalButtonBridge : public CameraSessionObserver, public PhysicalButtonActions
{
  public:
    struct Window {
        std::function<const CameraDevice *()> selectedCameraDevice;
        // Runs a window command given by the microscope's buttons (zoom steps, Snap).
        std::function<void(WindowCommand)> perform;
        StatusLine *status = nullptr;
    };

    // A null client starts no helper (the simulated microscope has no USB device behind it).
    PhysicalButtonBridge(Window window, UiScheduler &scheduler, std::unique_ptr<ButtonHelperClient> client);
    ~PhysicalButtonBridge() override;

    PhysicalButtonController &controller() { return controller_; }
    const PhysicalButtonController &controller() const { return controller_; }

    // CameraSessionObserver
    void cameraSessionStarting(const CameraDevice *device) override;
    void cameraSessionEnded() override;
    void cameraFrameShown() override;

    // PhysicalButtonActions
    const CameraDevice *selectedCameraDevice() const override;
    void increaseZoom() override;
    void decreaseZoom() override;
    void takeSnapshot() override;
    void showTransientStatus(const QString &zh, const QString &en, double seconds) override;
    void setSteadyStatus(const QString &zh, const QString &en) override;

  private:
    Window window_;
    PhysicalButtonController controller_;
};

} // namespace tarnel
