/*
 * Connects the camera session to the physical-button controller and the window. Session observer
 * calls become controller_ calls, and the callbacks the controller makes on this bridge (zoom,
 * snapshot, status texts, the selected camera) become window commands and status-line calls.
 * controller_ is built with *this, so it reaches the window only through these methods.
 */
#include "app/window/session/physical_button_bridge.h"

#include "app/window/status/status_line.h"

namespace tarnel
{

PhysicalButtonBridge::PhysicalButtonBridge(Window window, UiScheduler &scheduler,
                                           std::unique_ptr<ButtonHelperClient> client)
    : window_(std::move(window)), controller_(*this, scheduler, std::move(client))
{
}

PhysicalButtonBridge::~PhysicalButtonBridge() = default;

void PhysicalButtonBridge::cameraSessionStarting(const CameraDevice *device)
{
    // Passes the device on, which may be null when no camera is selected.
    controller_.cameraWillStart(device);
}

void PhysicalButtonBridge::cameraSessionEnded()
{
    controller_.stopPhysicalButtonHelper();
}

void PhysicalButtonBridge::cameraFrameShown()
{
    controller_.startPhysicalButtonHelperAfterFirstFrameIfNeeded();
}

const CameraDevice *PhysicalButtonBridge::selectedCameraDevice() const
{
    // Answers null when the window supplied no selectedCameraDevice function.
    return window_.selectedCameraDevice ? window_.selectedCameraDevice() : nullptr;
}

void PhysicalButtonBridge::increaseZoom()
{
    window_.perform(WindowCommand::ZoomIn);
}

void PhysicalButtonBridge::decreaseZoom()
{
    window_.perform(WindowCommand::ZoomOut);
}

void PhysicalButtonBridge::takeSnapshot()
{
    window_.perform(WindowCommand::SnapPhoto);
}

void PhysicalButtonBridge::showTransientStatus(const QString &zh, const QString &en, double seconds)
{
    window_.status->showTransientStatus(zh, en, seconds);
}

void PhysicalButtonBridge::setSteadyStatus(const QString &zh, const QString &en)
{
    window_.status->setSteadyStatus(zh, en);
}

} // namespace tarnel
