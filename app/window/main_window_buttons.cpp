// The microscope's physical buttons. When the helper is started is decided here (after the
// first frame or a delay for the expected microscope, at once for other microscopes, never in
// demo mode); running the helper process and acting on its events come with the button client.

#include "app/window/main_window_controller.h"

namespace tarnel
{

void MainWindowController::configureCallbacks()
{
    // The button client's event and status callbacks are installed with the client.
}

void MainWindowController::startPhysicalButtonHelperNow(const CameraDevice *device, const QString &reason)
{
    // The simulated microscope has no USB device behind it.
    if (env_.demoMode || !device)
        return;
    buttonHelperRunning = true;
    buttonHelperStartReason = reason;
}

void MainWindowController::schedulePhysicalButtonRestart(double delay)
{
    QPointer<MainWindowController> self(this);
    buttonRestartWorkItem->start(delay, false, [self] {
        if (!self)
            return;
        self->pendingPhysicalButtonStartAfterFirstFrame = false;
        self->startPhysicalButtonHelperNow(self->selectedCameraDevice(), QStringLiteral("delayed start"));
    });
}

void MainWindowController::startPhysicalButtonHelperAfterFirstFrameIfNeeded()
{
    if (!pendingPhysicalButtonStartAfterFirstFrame)
        return;
    pendingPhysicalButtonStartAfterFirstFrame = false;
    buttonRestartWorkItem->stop();
    startPhysicalButtonHelperNow(selectedCameraDevice(), QStringLiteral("first frame"));
}

void MainWindowController::stopPhysicalButtonHelper()
{
    buttonHelperRunning = false;
}

} // namespace tarnel
