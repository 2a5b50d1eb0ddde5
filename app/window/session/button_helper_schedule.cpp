/*
 * Decides when the microscope's button helper counts as running, driven by the camera session's
 * observer calls. A session start clears any earlier state, then either starts at once or arms a
 * wait that ends at the first shown frame or when the timer fires, whichever comes first. startNow
 * only records helperRunning_ and the reason, and does nothing in demo mode or without a device.
 */
#include "app/window/session/button_helper_schedule.h"

#include "app/camera/microscope_identification.h"

#include <QPointer>

namespace tarnel
{
namespace
{

// Seconds from cameraSessionStarting to the delayed start when no frame was shown first.
constexpr double delayedStartSeconds = 1.2;

} // namespace

ButtonHelperSchedule::ButtonHelperSchedule(UiScheduler &scheduler, bool demoMode,
                                           std::function<const CameraDevice *()> selectedDevice,
                                           QObject *parent)
    : QObject(parent), demoMode_(demoMode), selectedDevice_(std::move(selectedDevice)),
      restartTimer_(scheduler.createTimer(this))
{
}

ButtonHelperSchedule::~ButtonHelperSchedule() = default;

void ButtonHelperSchedule::cameraSessionStarting(const CameraDevice *device)
{
    // Resetting first drops a pending start and the running flag left from the previous session. A
    // null or non-microscope device then leaves the helper stopped.
    stop();
    if (!device || microscopePriorityScore(*device) < microscopeScoreThreshold)
        return;
    const std::optional<USBCameraIdentity> identity = usbCameraIdentity(device);
    // A microscope that is not the original Generalplus identity starts at once. No identity, or
    // the original one, waits for a frame or the timer.
    if (identity && !identity->isOriginalGeneralplus()) {
        startNow(device, QStringLiteral("microscope with its own USB identity"));
        return;
    }
    pendingStartAfterFirstFrame_ = true;
    QPointer<ButtonHelperSchedule> self(this);
    restartTimer_->start(delayedStartSeconds, false, [self] {
        if (!self)
            return;
        self->pendingStartAfterFirstFrame_ = false;
        // Asks selectedDevice_ again instead of reusing `device`, so a camera gone by now leaves
        // the helper stopped.
        self->startNow(self->selectedDevice_(), QStringLiteral("delayed start"));
    });
}

void ButtonHelperSchedule::cameraSessionEnded()
{
    stop();
}

void ButtonHelperSchedule::cameraFrameShown()
{
    if (!pendingStartAfterFirstFrame_)
        return;
    // Only the first frame after a waiting start counts. Stopping the timer keeps the delayed
    // start from running a second time.
    pendingStartAfterFirstFrame_ = false;
    restartTimer_->stop();
    startNow(selectedDevice_(), QStringLiteral("first frame"));
}

void ButtonHelperSchedule::stop()
{
    restartTimer_->stop();
    pendingStartAfterFirstFrame_ = false;
    helperRunning_ = false;
}

void ButtonHelperSchedule::startNow(const CameraDevice *device, const QString &reason)
{
    if (demoMode_ || !device)
        return;
    helperRunning_ = true;
    startReason_ = reason;
}

} // namespace tarnel
