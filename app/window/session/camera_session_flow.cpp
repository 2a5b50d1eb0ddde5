/*
 * Runs the window's camera session: it lists devices through the controller, fills the device and
 * resolution pop-ups, starts the chosen camera, and reacts to unplug, plug-in, sleep, wake and the
 * controller's delegate calls. Device lists arrive later, so each request is numbered in
 * deviceListRequest_ and answers to older numbers are dropped. Unplug, sleep and a lost stream
 * share endSessionForUnplugOrSleep, which sets waitingForMicroscopeReconnect_ and clears
 * acceptsCameraFrames_. The reconnect timer then relists devices until a microscope appears or the
 * retries run out. On sleep, the suspend delay is released at once, or after a running recording
 * finishes or a 4 s limit passes.
 */
#include "app/window/session/camera_session_flow.h"

#include "app/camera/camera_controller.h"
#include "app/camera/device_monitor.h"
#include "app/camera/microscope_identification.h"
#include "app/core/localization.h"
#include "app/core/platform_texts.h"
#include "app/core/thread_checks.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/recording/recording_control.h"
#include "app/window/settings/window_settings.h"
#include "app/window/status/status_line.h"
#include "app/window/texts/camera_event_texts.h"
#include "app/window/view/view_state.h"
#include "app/window/widgets/tarnel_theme.h"
#include "platform/power/sleep_wake_monitor.h"

#include <QComboBox>
#include <QPointer>
#include <algorithm>

namespace tarnel
{
namespace
{

// Seconds from a plug-in report to the first reconnect check.
constexpr double reconnectDelayAfterConnect = 0.8;
// Seconds from wake to the first reconnect check.
constexpr double reconnectDelayAfterWake = 1.5;
// Seconds between reconnect checks that find no microscope, and from a lost stream to its first
// check.
constexpr double reconnectRetryInterval = 1.0;
// Retries after the first check. With 5, a reconnect after a plug-in makes at most six checks, the
// last at 0.8 + 5 × 1.0 = 5.8 s.
constexpr qint64 maximumReconnectRetries = 5;
// How long the transient plug-in message stays on the status line.
constexpr double connectionMessageSeconds = 3.0;
constexpr double sleepWakeMessageSeconds = 4.0;
// logind lets a delay inhibitor hold a suspend for InhibitDelayMaxSec (5 s by default); a
// recording that takes longer to finish must not keep the sleep waiting past that.
constexpr double sleepDelayReleaseLimit = 4.0;

// Uses the same score and threshold as ButtonHelperSchedule, so the flow and the helper treat the
// same devices as microscopes.
bool isMicroscope(const CameraDevice &device)
{
    return microscopePriorityScore(device) >= microscopeScoreThreshold;
}

} // namespace

CameraSessionFlow::CameraSessionFlow(Parts parts, QObject *parent)
    : QObject(parent), parts_(std::move(parts)), autoReconnectTimer_(parts_.scheduler->createTimer(this)),
      sleepDelayReleaseTimer_(parts_.scheduler->createTimer(this))
{
    // A saved resolution counts as the user's choice. Without one, 1920×1080 at 30 is used until a
    // device list narrows it down.
    const std::optional<CameraResolution> saved = savedResolution();
    currentResolution_ = saved.value_or(CameraResolution{1920, 1080, 30});
    hasUserSelectedResolution_ = saved.has_value();
    // Until the first device list arrives, the pop-up offers commonResolutions.
    availableResolutions_.assign(commonResolutions.begin(), commonResolutions.end());
    updateResolutionPopup(currentResolution_);

    // A null camera means no engine: the flow still drives the pop-ups and overlays but never
    // starts anything.
    if (parts_.camera)
        parts_.camera->setDelegate(this);
    connect(parts_.resolutionPopup, &QComboBox::activated, this, &CameraSessionFlow::resolutionChanged);
    connect(parts_.recording, &RecordingControl::recordingFinished, this,
            &CameraSessionFlow::recordingFinished);

    // Monitor reports go through a QPointer, so a report arriving after the flow is destroyed does
    // nothing.
    QPointer<CameraSessionFlow> self(this);
    if (parts_.deviceMonitor) {
        parts_.deviceMonitor->start(DeviceMonitor::Handlers{[self](const CameraDevice &device) {
                                                                if (self)
                                                                    self->captureDeviceWasConnected(&device);
                                                            },
                                                            [self](const CameraDevice &device) {
                                                                if (self)
                                                                    self->captureDeviceWasDisconnected(
                                                                        device);
                                                            }});
    }
    if (parts_.sleepWake) {
        connect(parts_.sleepWake, &SleepWakeMonitor::willSleep, this, &CameraSessionFlow::workspaceWillSleep);
        connect(parts_.sleepWake, &SleepWakeMonitor::didWake, this, &CameraSessionFlow::workspaceDidWake);
    }
}

CameraSessionFlow::~CameraSessionFlow()
{
    shutDown();
}

void CameraSessionFlow::shutDown()
{
    // Pointers are nulled after stopping, so the destructor's second call skips what an explicit
    // shutDown already did.
    if (parts_.deviceMonitor) {
        parts_.deviceMonitor->stop();
        parts_.deviceMonitor = nullptr;
    }
    if (parts_.sleepWake) {
        disconnect(parts_.sleepWake, nullptr, this, nullptr);
        parts_.sleepWake = nullptr;
    }
    autoReconnectTimer_->stop();
    sleepDelayReleaseTimer_->stop();
    cancelDeviceListing();
    acceptsCameraFrames_ = false;
    // After camera.reset() below, any later call returns here.
    if (!parts_.camera)
        return;
    RecordingControl &recording = *parts_.recording;
    // Taken before the camera is stopped, because it decides whether to wait for the recording
    // below.
    const bool recordingWasActive =
        recording.isRecording() || recording.isStoppingRecording() || parts_.camera->isRecording();
    parts_.camera->stop();
    parts_.camera->setDelegate(nullptr);
    // The controller's queued jobs hold it weakly: released now, the job that finishes the movie
    // file would find it gone. Quitting must not lose a recording, so wait for it.
    if (recordingWasActive) {
        parts_.camera->stopRecording();
        parts_.camera->finishPendingWork();
    }
    parts_.camera.reset();
}

void CameraSessionFlow::showUnavailable()
{
    // When showFrozenReconnectStatus returns false, a full black message with the platform's
    // camera-access hint is shown instead.
    if (!parts_.overlays->showFrozenReconnectStatus(QStringLiteral("摄像头不可用 · 正在重试..."),
                                                    QStringLiteral("Camera unavailable · Retrying..."),
                                                    TarnelTheme::warningOrange))
        parts_.overlays->showPreviewBlackMessage(
            QStringLiteral("摄像头不可用"), QStringLiteral("Camera unavailable"),
            platform_texts::cameraAccessHint.chinese(), platform_texts::cameraAccessHint.english());
}

void CameraSessionFlow::showReconnecting()
{
    // Same fallback as showUnavailable, with the reconnecting texts.
    if (!parts_.overlays->showFrozenReconnectStatus(QStringLiteral("检测到摄像头 · 正在重新连接..."),
                                                    QStringLiteral("Camera detected · Reconnecting..."),
                                                    TarnelTheme::blue))
        parts_.overlays->showPreviewBlackMessage(
            QStringLiteral("检测到摄像头"), QStringLiteral("Camera detected"),
            QStringLiteral("正在重新连接..."), QStringLiteral("Reconnecting..."));
}

void CameraSessionFlow::listDevices(DeviceListAnswer answer)
{
    // The number is bumped even without a camera, so any listing still in flight is superseded.
    const std::uint64_t request = ++deviceListRequest_;
    // With no camera, answers at once with an empty list. For startWithDevices this means the "No
    // microscope found" path.
    if (!parts_.camera) {
        (this->*answer)({});
        return;
    }
    listingDevices_ = true;
    QPointer<CameraSessionFlow> self(this);
    parts_.camera->listDevices([self, request, answer](std::vector<CameraDevice> devices) {
        if (!self || request != self->deviceListRequest_)
            return; // a later request, an unplug or a sleep came since
        // listingDevices_ is cleared only by the newest answer or by cancelDeviceListing.
        self->listingDevices_ = false;
        (self.data()->*answer)(std::move(devices));
    });
}

void CameraSessionFlow::cancelDeviceListing()
{
    // Bumping the number makes the answer in flight fail the request check in listDevices and be
    // dropped.
    ++deviceListRequest_;
    listingDevices_ = false;
}

void CameraSessionFlow::refreshDevicesAndStart()
{
    TARNEL_ASSERT_UI_THREAD();
    // Stops a pending reconnect check so it cannot start a second listing next to this one.
    autoReconnectTimer_->stop();
    listDevices(&CameraSessionFlow::startWithDevices);
}

void CameraSessionFlow::startWithDevices(std::vector<CameraDevice> devices)
{
    TARNEL_ASSERT_UI_THREAD();
    devices_ = std::move(devices);
    QComboBox *devicePopup = parts_.devicePopup;
    devicePopup->clear();
    // deviceChanged is disconnected while the pop-up is refilled and reconnected at the end with
    // Qt::UniqueConnection. However often this runs, there is never more than one connection.
    disconnect(devicePopup, &QComboBox::activated, this, &CameraSessionFlow::deviceChanged);

    // With no devices, the resolution pop-up is disabled, and startSelectedCamera below still runs
    // with no device and no uniqueID.
    if (devices_.empty()) {
        devicePopup->addItem(
            localized(QStringLiteral("未找到显微镜"), QStringLiteral("No microscope found")));
        availableResolutions_.clear();
        updateResolutionPopup(std::nullopt);
        showUnavailable();
        parts_.status->setSteadyStatus(QStringLiteral("请连接显微镜并点击刷新。"),
                                       QStringLiteral("Please connect your microscope and click Refresh."));
    } else {
        for (const CameraDevice &device : devices_)
            devicePopup->addItem(QString::fromStdString(device.localizedName));
        // Uses preferredDeviceIndex, or the first device when it gives none.
        devicePopup->setCurrentIndex(static_cast<int>(preferredDeviceIndex(devices_).value_or(0)));
        // Relies on the index just set lying within devices_, which is non-empty here.
        const CameraDevice &selected = *selectedCameraDevice();
        availableResolutions_ = supportedResolutions(selected);
        // The user's resolution survives only if the new device supports it. Example: a chosen
        // 1920×1080 on a camera offering only 1280×720 and 640×480 becomes the front entry,
        // 1280×720, and stops counting as the user's choice.
        const bool keep = hasUserSelectedResolution_ &&
                          std::find(availableResolutions_.begin(), availableResolutions_.end(),
                                    currentResolution_) != availableResolutions_.end();
        if (!keep) {
            currentResolution_ =
                availableResolutions_.empty() ? fallbackCameraResolution : availableResolutions_.front();
            hasUserSelectedResolution_ = false;
        }
        updateResolutionPopup(currentResolution_);
        // The pop-up may hold a non-microscope camera; the status then says no microscope was
        // found, but that camera is still started.
        if (!isMicroscope(selected))
            parts_.status->setSteadyStatus(QStringLiteral("未找到 Mobrey / GENERAL - UVC 显微镜。"),
                                           QStringLiteral("Mobrey / GENERAL - UVC microscope not found."));
        else
            parts_.status->setSteadyStatus(QStringLiteral("摄像头已连接"),
                                           QStringLiteral("Camera connected"));
    }
    connect(devicePopup, &QComboBox::activated, this, &CameraSessionFlow::deviceChanged,
            Qt::UniqueConnection);
    startSelectedCamera();
}

const CameraDevice *CameraSessionFlow::selectedCameraDevice() const
{
    const int index = parts_.devicePopup->currentIndex();
    // Null for an empty pop-up (index -1). Also null when the pop-up holds only the "No microscope
    // found" placeholder: that item takes index 0 while devices_ is empty.
    if (index < 0 || index >= static_cast<int>(devices_.size()))
        return nullptr;
    return &devices_[static_cast<std::size_t>(index)];
}

void CameraSessionFlow::startSelectedCamera()
{
    RecordingControl &recording = *parts_.recording;
    // A running recording is ended before the camera restarts with another device or resolution.
    if (recording.isRecording())
        recording.stopActiveRecordingForSessionEnd(true);
    const CameraDevice *device = selectedCameraDevice();
    std::optional<std::string> uniqueID;
    if (device)
        uniqueID = device->uniqueID;

    // The observer hears of every start, including one with no device, so the button helper resets
    // each time.
    if (parts_.observer)
        parts_.observer->cameraSessionStarting(device);

    // No device with a held frame shows "unavailable". No held frame shows the black "starting"
    // message. A held frame with a device shows "reconnecting".
    const bool holding = parts_.overlays->isHoldingLastFrameDuringReconnect();
    if (!device && holding)
        showUnavailable();
    else if (!holding)
        parts_.overlays->showPreviewBlackMessage(
            QStringLiteral("正在启动摄像头"), QStringLiteral("Starting camera"), QStringLiteral("请稍候..."),
            QStringLiteral("Please wait..."));
    else
        showReconnecting();

    // Set before start(), so the first frames of this start are not dropped by
    // previewImageArrived.
    acceptsCameraFrames_ = true;
    if (parts_.camera)
        parts_.camera->start(uniqueID, currentResolution_);
}

void CameraSessionFlow::deviceChanged()
{
    const CameraDevice *device = selectedCameraDevice();
    // A null selection still restarts, which starts the camera with no device.
    if (!device) {
        startSelectedCamera();
        return;
    }
    availableResolutions_ = supportedResolutions(*device);
    // Reads the stored setting rather than currentResolution_, so switching cameras returns to the
    // saved choice whenever the new camera supports it.
    const std::optional<CameraResolution> saved = savedResolution();
    if (saved && std::find(availableResolutions_.begin(), availableResolutions_.end(), *saved) !=
                     availableResolutions_.end()) {
        currentResolution_ = *saved;
        hasUserSelectedResolution_ = true;
    } else {
        currentResolution_ =
            availableResolutions_.empty() ? fallbackCameraResolution : availableResolutions_.front();
        hasUserSelectedResolution_ = false;
    }
    updateResolutionPopup(currentResolution_);
    startSelectedCamera();
}

void CameraSessionFlow::resolutionChanged()
{
    const int index = parts_.resolutionPopup->currentIndex();
    // Ignores an index outside the list, such as the disabled placeholder's 0 when
    // availableResolutions_ is empty.
    if (index < 0 || index >= static_cast<int>(availableResolutions_.size()))
        return;
    currentResolution_ = availableResolutions_[static_cast<std::size_t>(index)];
    hasUserSelectedResolution_ = true;
    // Stored so that the next launch and deviceChanged pick it up.
    window_settings::storeResolution(currentResolution_);
    startSelectedCamera();
}

void CameraSessionFlow::updateResolutionPopup(std::optional<CameraResolution> selected)
{
    QComboBox *popup = parts_.resolutionPopup;
    popup->clear();
    // With nothing to offer, the pop-up is disabled and currentResolution_ is left as it was.
    if (availableResolutions_.empty()) {
        popup->addItem(localized(QStringLiteral("无可用分辨率"), QStringLiteral("No supported resolution")));
        popup->setEnabled(false);
        return;
    }
    popup->setEnabled(true);
    for (const CameraResolution &resolution : availableResolutions_)
        popup->addItem(resolution.title());
    if (selected) {
        const auto found = std::find(availableResolutions_.begin(), availableResolutions_.end(), *selected);
        if (found != availableResolutions_.end()) {
            popup->setCurrentIndex(static_cast<int>(found - availableResolutions_.begin()));
            return;
        }
    }
    // When `selected` is absent or not offered, the first entry is chosen and also becomes
    // currentResolution_. Example: a saved resolution missing from commonResolutions is replaced
    // in the constructor by that list's first entry.
    popup->setCurrentIndex(0);
    currentResolution_ = availableResolutions_.front();
}

// Unplug and sleep end the session alike: no reconnect pending, no recording, no helper, no camera.
void CameraSessionFlow::endSessionForUnplugOrSleep()
{
    // While this flag is set, any plug-in report, even one for a non-microscope, starts the
    // reconnect checks.
    waitingForMicroscopeReconnect_ = true;
    reconnectRetryCount_ = 0;
    autoReconnectTimer_->stop();
    // Without the cancel, a listing answer still in flight could start the camera again after it
    // was stopped.
    cancelDeviceListing();
    if (parts_.observer)
        parts_.observer->cameraSessionEnded();
    // Cleared before stop(), because frames already under way would otherwise repaint the preview.
    acceptsCameraFrames_ = false;
    if (parts_.camera)
        parts_.camera->stop();
}

void CameraSessionFlow::captureDeviceWasDisconnected(const CameraDevice &device)
{
    TARNEL_ASSERT_UI_THREAD();
    const CameraDevice *selected = selectedCameraDevice();
    // Counts only if it is the selected camera (same uniqueID) or any microscope. Another camera
    // leaving is ignored.
    const bool matters = (selected && selected->uniqueID == device.uniqueID) || isMicroscope(device);
    if (!matters)
        return;
    parts_.recording->stopActiveRecordingForSessionEnd(true);
    endSessionForUnplugOrSleep();
    parts_.view->clearLastRawFrame();
    if (!parts_.overlays->showFrozenReconnectStatus(
            QStringLiteral("摄像头已断开 · 等待重新连接..."),
            QStringLiteral("Camera disconnected · Waiting to reconnect..."), TarnelTheme::warningOrange))
        parts_.overlays->showPreviewBlackMessage(
            QStringLiteral("摄像头已断开"), QStringLiteral("Camera disconnected"),
            QStringLiteral("重新连接显微镜后，实时预览将自动恢复"),
            QStringLiteral("Live preview will resume automatically after reconnecting the microscope"));
    parts_.view->resetImageZoomToDefaultForNewSession();
    parts_.status->setSteadyStatus(QStringLiteral("设备已断开，请重新连接设备。"),
                                   QStringLiteral("Device disconnected. Please reconnect the device."));
}

void CameraSessionFlow::captureDeviceWasConnected(const CameraDevice *device)
{
    TARNEL_ASSERT_UI_THREAD();
    // A null report has no device to test, so it only schedules a check.
    if (!device) {
        scheduleAutoReconnect(reconnectDelayAfterConnect);
        return;
    }
    // Outside a reconnect wait, a non-microscope plug-in is ignored.
    if (!isMicroscope(*device) && !waitingForMicroscopeReconnect_)
        return;
    waitingForMicroscopeReconnect_ = true;
    // Each plug-in restarts the count, giving the full five retries again.
    reconnectRetryCount_ = 0;
    showReconnecting();
    parts_.status->showTransientStatus(QStringLiteral("摄像头已连接"), QStringLiteral("Camera connected"),
                                       connectionMessageSeconds);
    scheduleAutoReconnect(reconnectDelayAfterConnect);
}

void CameraSessionFlow::scheduleAutoReconnect(double delay)
{
    QPointer<CameraSessionFlow> self(this);
    autoReconnectTimer_->start(delay, false, [self] {
        if (self)
            self->runAutoReconnectCheck();
    });
}

bool CameraSessionFlow::isReconnectPending() const
{
    // Pending only while the reconnect timer is active. A listing already running for a check does
    // not count.
    return autoReconnectTimer_->isActive();
}

void CameraSessionFlow::runAutoReconnectCheck()
{
    listDevices(&CameraSessionFlow::autoReconnectCheckListed);
}

void CameraSessionFlow::autoReconnectCheckListed(std::vector<CameraDevice> devices)
{
    // A microscope in the list starts the session. So does any list, even an empty one, when no
    // reconnect is awaited, as after a null plug-in report outside a wait.
    const bool microscopeFound = std::any_of(devices.begin(), devices.end(), isMicroscope);
    if (microscopeFound || !waitingForMicroscopeReconnect_) {
        // The list just taken is the refresh's list: no second listing.
        waitingForMicroscopeReconnect_ = false;
        autoReconnectTimer_->stop();
        startWithDevices(std::move(devices));
        return;
    }
    // The list is kept in devices_, but the pop-ups are left as they were until a start.
    devices_ = std::move(devices);
    // Give up quietly after the first check and five retries; Refresh starts over.
    if (reconnectRetryCount_ < maximumReconnectRetries) {
        ++reconnectRetryCount_;
        showUnavailable();
        // Each failed check before the limit shows "unavailable" and retries 1 s later. At the
        // limit nothing is scheduled, and waitingForMicroscopeReconnect_ stays set.
        scheduleAutoReconnect(reconnectRetryInterval);
    }
}

void CameraSessionFlow::workspaceWillSleep()
{
    TARNEL_ASSERT_UI_THREAD();
    RecordingControl &recording = *parts_.recording;
    // Taken before the recording is asked to stop below, since that call changes what it reports.
    const bool recordingWasActive = recording.isRecording() || recording.isStoppingRecording();
    recording.stopActiveRecordingForSessionEnd(false);
    endSessionForUnplugOrSleep();
    parts_.overlays->showPreviewBlackMessage(
        QStringLiteral("系统正在睡眠"), QStringLiteral("System is sleeping"),
        QStringLiteral("唤醒后摄像头将自动重新连接"),
        QStringLiteral("The camera will reconnect automatically after wake"));
    parts_.status->showTransientStatus(platform_texts::computerWillSleep.chinese(),
                                       platform_texts::computerWillSleep.english(), sleepWakeMessageSeconds);
    // Without a recording, the suspend delay is released at once.
    if (recordingWasActive)
        releaseSleepDelayWhenRecordingFinished();
    else if (parts_.sleepWake)
        parts_.sleepWake->releaseSleepDelay();
}

// The suspend waits until the recorder reports the file finished, or until the limit.
void CameraSessionFlow::releaseSleepDelayWhenRecordingFinished()
{
    // Whichever comes first, recordingFinished or the 4 s timer, releases the delay and clears the
    // flag, so the other one does nothing.
    sleepDelayAwaitsRecordingEnd_ = true;
    QPointer<CameraSessionFlow> self(this);
    sleepDelayReleaseTimer_->start(sleepDelayReleaseLimit, false, [self] {
        if (!self)
            return;
        self->sleepDelayAwaitsRecordingEnd_ = false;
        if (self->parts_.sleepWake)
            self->parts_.sleepWake->releaseSleepDelay();
    });
}

void CameraSessionFlow::recordingFinished()
{
    // The recording is finished: a suspend that waited for it may go ahead.
    if (!sleepDelayAwaitsRecordingEnd_)
        return;
    // Stopping the timer keeps the limit from releasing the delay a second time.
    sleepDelayAwaitsRecordingEnd_ = false;
    sleepDelayReleaseTimer_->stop();
    if (parts_.sleepWake)
        parts_.sleepWake->releaseSleepDelay();
}

void CameraSessionFlow::workspaceDidWake()
{
    TARNEL_ASSERT_UI_THREAD();
    // A wake drops any release still pending from the sleep.
    sleepDelayAwaitsRecordingEnd_ = false;
    sleepDelayReleaseTimer_->stop();
    // Waiting and a zero count let the checks after wake accept any listed device and retry five
    // times.
    waitingForMicroscopeReconnect_ = true;
    reconnectRetryCount_ = 0;
    showReconnecting();
    parts_.status->showTransientStatus(platform_texts::computerWokeUp.chinese(),
                                       platform_texts::computerWokeUp.english(), sleepWakeMessageSeconds);
    parts_.view->resetImageZoomToDefaultForNewSession();
    scheduleAutoReconnect(reconnectDelayAfterWake);
}

void CameraSessionFlow::previewImageArrived(CameraController &, const RegionPreviewImage &preview)
{
    TARNEL_ASSERT_UI_THREAD();
    // stop() returns before the camera has stopped: frames already on their way would paint
    // over the "disconnected" or "sleeping" state. Only a started camera's frames are shown.
    if (!acceptsCameraFrames_)
        return;
    parts_.view->showCameraFrame(preview);
    // The observer is told of every shown frame, not only the first.
    if (parts_.observer)
        parts_.observer->cameraFrameShown();
}

void CameraSessionFlow::cameraConnected(CameraController &)
{
    TARNEL_ASSERT_UI_THREAD();
    // With a held frame the reconnecting overlay stays, otherwise the black message is dismissed.
    if (!parts_.overlays->isHoldingLastFrameDuringReconnect())
        parts_.overlays->dismissBlackMessage();
    else
        showReconnecting();
    parts_.status->setSteadyStatus(QStringLiteral("摄像头已连接"), QStringLiteral("Camera connected"));
}

void CameraSessionFlow::cameraStartFailed(CameraController &, const CameraStartError &error)
{
    TARNEL_ASSERT_UI_THREAD();
    // Only some failures switch to the "unavailable" overlay; the status line always gets the
    // failure message.
    if (cameraStartFailureShowsUnavailable(error.failure))
        showUnavailable();
    parts_.status->setSteadyStatusText(cameraStartFailureMessage(error).text());
}

void CameraSessionFlow::recordingStarted(CameraController &, const QString &path)
{
    TARNEL_ASSERT_UI_THREAD();
    parts_.recording->recordingStarted(path);
}

void CameraSessionFlow::recordingEnded(CameraController &, const RecordingResult &result)
{
    TARNEL_ASSERT_UI_THREAD();
    parts_.recording->recordingEnded(result);
}

// The stream ended by itself (a stall the engine gave up on, a device error, or an unplug the
// hotplug monitor has not reported yet): the camera is lost, as after an unplug, and the
// reconnect checks look for it again.
void CameraSessionFlow::cameraLost(CameraController &, const StreamEnd &end)
{
    TARNEL_ASSERT_UI_THREAD();
    // Ignored once the flow itself has stopped the camera (unplug, sleep, shutDown or before any
    // start), so that stop never starts a second reconnect.
    if (!acceptsCameraFrames_)
        return;
    parts_.recording->stopActiveRecordingForSessionEnd(true);
    endSessionForUnplugOrSleep();
    parts_.view->clearLastRawFrame();
    showUnavailable();
    parts_.status->setSteadyStatusText(cameraLostMessage(end).text());
    // Schedules its own check, since no plug-in report will start one. The waiting flag set above
    // gives it the usual five retries.
    scheduleAutoReconnect(reconnectRetryInterval);
}

} // namespace tarnel
