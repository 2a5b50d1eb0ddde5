// Device and session flow: listing the cameras, starting the chosen one, the user's device and
// resolution choices, unplug and plug-in with the reconnect checks, sleep and wake, and the
// camera controller's delegate calls.

#include "app/window/main_window_controller.h"

#include "app/camera/microscope_identification.h"
#include "app/core/localization.h"
#include "app/window/tarnel_theme.h"
#include "app/window/window_settings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace tarnel
{
namespace
{

constexpr double reconnectDelayAfterConnect = 0.8;
constexpr double reconnectDelayAfterWake = 1.5;
constexpr double reconnectRetryInterval = 1.0;
constexpr qint64 maximumReconnectRetries = 5;
constexpr double physicalButtonStartDelay = 1.2;
constexpr double connectionMessageSeconds = 3.0;
constexpr double sleepWakeMessageSeconds = 4.0;
// logind lets a delay inhibitor hold a suspend for InhibitDelayMaxSec (5 s by default); a
// recording that takes longer to finish must not keep the sleep waiting past that.
constexpr double sleepDelayReleaseLimit = 4.0;

bool isMicroscope(const CameraDevice &device)
{
    return microscopePriorityScore(device) >= microscopeScoreThreshold;
}

} // namespace

// Both reconnect-status helpers work the same way: showFrozenReconnectStatus draws over the held
// last frame and returns false when it draws nothing, and only then does the preview switch to a
// black message, here with the camera permission hint.
void MainWindowController::showUnavailable()
{
    if (!showFrozenReconnectStatus(QStringLiteral("摄像头不可用 · 正在重试..."),
                                   QStringLiteral("Camera unavailable · Retrying..."),
                                   TarnelTheme::warningOrange))
        showPreviewBlackMessage(
            QStringLiteral("摄像头不可用"), QStringLiteral("Camera unavailable"),
            QStringLiteral("请在“系统设置 > 隐私与安全性 > 摄像头”中允许 TARNEL 访问。"),
            QStringLiteral("Allow TARNEL access in System Settings > Privacy & Security > Camera."));
}

// Same pattern as showUnavailable, in blue: the frozen-frame status is tried first and the black
// reconnecting message is only the fallback.
void MainWindowController::showReconnecting()
{
    if (!showFrozenReconnectStatus(QStringLiteral("检测到摄像头 · 正在重新连接..."),
                                   QStringLiteral("Camera detected · Reconnecting..."), TarnelTheme::blue))
        showPreviewBlackMessage(QStringLiteral("检测到摄像头"), QStringLiteral("Camera detected"),
                                QStringLiteral("正在重新连接..."), QStringLiteral("Reconnecting..."));
}

// Puts the flags, the timer and the Record button back to idle for a recording the session cannot
// continue, and does nothing when no recording is running or stopping. The unplug path passes true
// and drops the recording path; the sleep path passes false and keeps it.
void MainWindowController::stopActiveRecordingForSessionEnd(bool clearRecordingURL)
{
    if (!isRecording && !isStoppingRecording)
        return;
    if (camera)
        camera->stopRecording();
    isRecording = false;
    isStoppingRecording = false;
    if (clearRecordingURL)
        currentRecordingURL.reset();
    stopRecordingTimer();
    recordButton->setEnabled(true);
    updateRecordButton();
}

void MainWindowController::refreshClicked()
{
    refreshDevicesAndStart();
}

void MainWindowController::refreshDevicesAndStart()
{
    // Pending initial scans and reconnect checks are cancelled first, so neither fires again on
    // top of this fresh start.
    initialScanWorkItem->stop();
    autoReconnectWorkItem->stop();
    devices = camera ? camera->discoverDevices() : std::vector<CameraDevice>{};
    devicePopup->clear();
    // Disconnecting here and reconnecting with UniqueConnection at the end keeps exactly one
    // deviceChanged connection, however many times refresh runs.
    disconnect(devicePopup, &QComboBox::activated, this, &MainWindowController::deviceChanged);

    // With no devices the popup holds one placeholder item and the resolutions are cleared.
    // startSelectedCamera still runs at the end, then with no unique ID.
    if (devices.empty()) {
        devicePopup->addItem(
            localized(QStringLiteral("未找到显微镜"), QStringLiteral("No microscope found")));
        availableResolutions.clear();
        updateResolutionPopup(std::nullopt);
        showUnavailable();
        setSteadyStatus(QStringLiteral("请连接显微镜并点击刷新。"),
                        QStringLiteral("Please connect your microscope and click Refresh."));
    } else {
        for (const CameraDevice &device : devices)
            devicePopup->addItem(QString::fromStdString(device.localizedName));
        // The preferred device is selected, falling back to the first entry when
        // preferredDeviceIndex finds none.
        devicePopup->setCurrentIndex(static_cast<int>(preferredDeviceIndex(devices).value_or(0)));
        const CameraDevice &selected = *selectedCameraDevice();
        availableResolutions = supportedResolutions(selected);
        // A resolution the user chose survives a refresh only if the newly selected device lists
        // it. Otherwise the list's first entry is used, or fallbackCameraResolution when the list
        // is empty, and the user-choice flag is cleared.
        const bool keep =
            hasUserSelectedResolution && std::find(availableResolutions.begin(), availableResolutions.end(),
                                                   currentResolution) != availableResolutions.end();
        if (!keep) {
            currentResolution =
                availableResolutions.empty() ? fallbackCameraResolution : availableResolutions.front();
            hasUserSelectedResolution = false;
        }
        updateResolutionPopup(currentResolution);
        // A camera below the microscope threshold is still started; only the status says that no
        // matching microscope was found.
        if (!isMicroscope(selected))
            setSteadyStatus(QStringLiteral("未找到 Mobrey / GENERAL - UVC 显微镜。"),
                            QStringLiteral("Mobrey / GENERAL - UVC microscope not found."));
        else
            setSteadyStatus(QStringLiteral("摄像头已连接"), QStringLiteral("Camera connected"));
    }
    connect(devicePopup, &QComboBox::activated, this, &MainWindowController::deviceChanged,
            Qt::UniqueConnection);
    startSelectedCamera();
}

const CameraDevice *MainWindowController::selectedCameraDevice() const
{
    // The popup is filled from devices in the same order, so popup index i is devices[i]. An index
    // of -1, or the placeholder item when devices is empty (0 >= 0), gives null.
    const int index = devicePopup->currentIndex();
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return nullptr;
    return &devices[static_cast<std::size_t>(index)];
}

void MainWindowController::startSelectedCamera()
{
    // A running recording is stopped and its path dropped before the camera is restarted below.
    if (isRecording) {
        stopRecording();
        isRecording = false;
        currentRecordingURL.reset();
        updateRecordButton();
    }
    const CameraDevice *device = selectedCameraDevice();
    std::optional<std::string> uniqueID;
    if (device)
        uniqueID = device->uniqueID;

    // Any pending helper restart or first-frame start is cancelled and the helper is stopped, so
    // each start decides afresh when the helper runs.
    buttonRestartWorkItem->stop();
    pendingPhysicalButtonStartAfterFirstFrame = false;
    stopPhysicalButtonHelper();

    bool helperStarted = false;
    // A microscope with a known USB identity that is not the original one gets the helper at once.
    // Other microscopes get it only later, further down.
    if (device && isMicroscope(*device)) {
        const std::optional<USBCameraIdentity> identity = usbCameraIdentity(device);
        if (identity && !identity->isOriginalGeneralplus()) {
            startPhysicalButtonHelperNow(device, QStringLiteral("microscope with its own USB identity"));
            helperStarted = true;
        }
    }

    // There are three preview states. With no device while the last frame is held, the unavailable
    // status shows. When no frame is held, the black starting message shows. When a frame is held
    // and there is a device, the reconnecting status shows.
    if (!device && isHoldingLastFrameDuringReconnect)
        showUnavailable();
    else if (!isHoldingLastFrameDuringReconnect)
        showPreviewBlackMessage(QStringLiteral("正在启动摄像头"), QStringLiteral("Starting camera"),
                                QStringLiteral("请稍候..."), QStringLiteral("Please wait..."));
    else
        showReconnecting();

    // Frames are accepted again before start, so the camera's very first frame is displayed.
    acceptsCameraFrames = true;
    if (camera)
        camera->start(uniqueID, currentResolution);

    // The frame callback calls startPhysicalButtonHelperAfterFirstFrameIfNeeded on every frame
    // while this flag is set. A restart is also scheduled after physicalButtonStartDelay, 1.2 s.
    if (device && isMicroscope(*device) && !helperStarted) {
        pendingPhysicalButtonStartAfterFirstFrame = true;
        schedulePhysicalButtonRestart(physicalButtonStartDelay);
    }
}

void MainWindowController::deviceChanged()
{
    const CameraDevice *device = selectedCameraDevice();
    // With no selected device, the camera is simply restarted with no unique ID.
    if (!device) {
        startSelectedCamera();
        return;
    }
    availableResolutions = supportedResolutions(*device);
    // The stored resolution is restored, and counted as the user's own choice, only if the new
    // device supports it. Otherwise the first supported resolution is used, or the fallback when
    // there is none.
    const std::optional<CameraResolution> saved = savedResolution();
    if (saved && std::find(availableResolutions.begin(), availableResolutions.end(), *saved) !=
                     availableResolutions.end()) {
        currentResolution = *saved;
        hasUserSelectedResolution = true;
    } else {
        currentResolution =
            availableResolutions.empty() ? fallbackCameraResolution : availableResolutions.front();
        hasUserSelectedResolution = false;
    }
    updateResolutionPopup(currentResolution);
    startSelectedCamera();
}

void MainWindowController::resolutionChanged()
{
    // Out-of-range indexes are ignored. For example, with no resolutions the popup holds only the
    // placeholder at index 0, and 0 >= 0 returns here.
    const int index = resolutionPopup->currentIndex();
    if (index < 0 || index >= static_cast<int>(availableResolutions.size()))
        return;
    currentResolution = availableResolutions[static_cast<std::size_t>(index)];
    hasUserSelectedResolution = true;
    window_settings::storeResolution(currentResolution);
    startSelectedCamera();
}

void MainWindowController::updateResolutionPopup(std::optional<CameraResolution> selected)
{
    // Rebuilds the popup from availableResolutions. An empty list leaves only a disabled
    // placeholder and currentResolution unchanged. A selection that is null or not in the list
    // falls to the first entry, and currentResolution is overwritten to match, so the popup and
    // currentResolution agree.
    resolutionPopup->clear();
    if (availableResolutions.empty()) {
        resolutionPopup->addItem(
            localized(QStringLiteral("无可用分辨率"), QStringLiteral("No supported resolution")));
        resolutionPopup->setEnabled(false);
        return;
    }
    resolutionPopup->setEnabled(true);
    for (const CameraResolution &resolution : availableResolutions)
        resolutionPopup->addItem(resolution.title());
    if (selected) {
        const auto found = std::find(availableResolutions.begin(), availableResolutions.end(), *selected);
        if (found != availableResolutions.end()) {
            resolutionPopup->setCurrentIndex(static_cast<int>(found - availableResolutions.begin()));
            return;
        }
    }
    resolutionPopup->setCurrentIndex(0);
    currentResolution = availableResolutions.front();
}

void MainWindowController::captureDeviceWasDisconnected(const CameraDevice &device)
{
    const CameraDevice *selected = selectedCameraDevice();
    // This reacts only when the unplugged device is the selected one or any microscope; other
    // cameras leaving change nothing.
    const bool matters = (selected && selected->uniqueID == device.uniqueID) || isMicroscope(device);
    if (!matters)
        return;
    waitingForMicroscopeReconnect = true;
    reconnectRetryCount = 0;
    autoReconnectWorkItem->stop();
    buttonRestartWorkItem->stop();
    pendingPhysicalButtonStartAfterFirstFrame = false;
    // The recording is ended before the helper and the camera are stopped, and frames are refused
    // before stop. Clearing lastRawFrame leaves no picture of the old session.
    stopActiveRecordingForSessionEnd(true);
    stopPhysicalButtonHelper();
    acceptsCameraFrames = false;
    if (camera)
        camera->stop();
    lastRawFrame = QImage();
    if (!showFrozenReconnectStatus(QStringLiteral("摄像头已断开 · 等待重新连接..."),
                                   QStringLiteral("Camera disconnected · Waiting to reconnect..."),
                                   TarnelTheme::warningOrange))
        showPreviewBlackMessage(
            QStringLiteral("摄像头已断开"), QStringLiteral("Camera disconnected"),
            QStringLiteral("重新连接显微镜后，实时预览将自动恢复"),
            QStringLiteral("Live preview will resume automatically after reconnecting the microscope"));
    // Zoom goes back to its default, so the next session does not start magnified.
    resetImageZoomToDefaultForNewSession();
    setSteadyStatus(QStringLiteral("设备已断开，请重新连接设备。"),
                    QStringLiteral("Device disconnected. Please reconnect the device."));
}

void MainWindowController::captureDeviceWasConnected(const CameraDevice *device)
{
    // A plug-in without device details still schedules a check; that check itself looks for a
    // microscope.
    if (!device) {
        scheduleAutoReconnect(reconnectDelayAfterConnect);
        return;
    }
    // A non-microscope plug-in is ignored unless a microscope reconnect is already awaited.
    if (!isMicroscope(*device) && !waitingForMicroscopeReconnect)
        return;
    waitingForMicroscopeReconnect = true;
    reconnectRetryCount = 0;
    showReconnecting();
    showTransientStatus(QStringLiteral("摄像头已连接"), QStringLiteral("Camera connected"),
                        connectionMessageSeconds);
    scheduleAutoReconnect(reconnectDelayAfterConnect);
}

void MainWindowController::scheduleAutoReconnect(double delay)
{
    QPointer<MainWindowController> self(this);
    // The QPointer guard makes a check that fires after the controller is gone do nothing.
    autoReconnectWorkItem->start(delay, false, [self] {
        if (self)
            self->runAutoReconnectCheck();
    });
}

void MainWindowController::runAutoReconnectCheck()
{
    devices = camera ? camera->discoverDevices() : std::vector<CameraDevice>{};
    // Finding a microscope, or no longer waiting for one, ends the wait and does a full refresh
    // and start.
    const bool microscopeFound = std::any_of(devices.begin(), devices.end(), isMicroscope);
    if (microscopeFound || !waitingForMicroscopeReconnect) {
        waitingForMicroscopeReconnect = false;
        refreshDevicesAndStart();
        return;
    }
    // Give up quietly after the first check and five retries; Refresh starts over.
    if (reconnectRetryCount < maximumReconnectRetries) {
        // The first check runs at count 0. Each failed check schedules another and raises the
        // count up to 5, and a check that fails at 5 schedules nothing more.
        ++reconnectRetryCount;
        showUnavailable();
        scheduleAutoReconnect(reconnectRetryInterval);
    }
}

void MainWindowController::workspaceWillSleep()
{
    // Sleep tears down like an unplug but keeps the recording path, the last frame and the zoom;
    // the zoom is reset on wake instead.
    waitingForMicroscopeReconnect = true;
    reconnectRetryCount = 0;
    autoReconnectWorkItem->stop();
    buttonRestartWorkItem->stop();
    pendingPhysicalButtonStartAfterFirstFrame = false;
    // This is read before stopActiveRecordingForSessionEnd clears both flags; read afterwards, it
    // would always be false.
    const bool recordingWasActive = isRecording || isStoppingRecording;
    stopActiveRecordingForSessionEnd(false);
    stopPhysicalButtonHelper();
    acceptsCameraFrames = false;
    if (camera)
        camera->stop();
    showPreviewBlackMessage(QStringLiteral("系统正在睡眠"), QStringLiteral("System is sleeping"),
                            QStringLiteral("唤醒后摄像头将自动重新连接"),
                            QStringLiteral("The camera will reconnect automatically after wake"));
    showTransientStatus(QStringLiteral("电脑即将睡眠，录像已停止。"),
                        QStringLiteral("Mac will sleep. Recording stopped."), sleepWakeMessageSeconds);
    // Without a recording the sleep delay is released at once. With one, it is released when the
    // recording finishes or when the limit runs out.
    if (recordingWasActive)
        releaseSleepDelayWhenRecordingFinished();
    else if (env_.sleepWake)
        env_.sleepWake->releaseSleepDelay();
}

// The suspend waits until the recorder reports the file finished, or until the limit.
void MainWindowController::releaseSleepDelayWhenRecordingFinished()
{
    // The flag lets the recording-stopped callback release the delay early and cancel this timer.
    // If the timer fires first it clears the flag, so the delay is released only once either way.
    sleepDelayAwaitsRecordingEnd = true;
    QPointer<MainWindowController> self(this);
    sleepDelayReleaseWorkItem->start(sleepDelayReleaseLimit, false, [self] {
        if (!self)
            return;
        self->sleepDelayAwaitsRecordingEnd = false;
        if (self->env_.sleepWake)
            self->env_.sleepWake->releaseSleepDelay();
    });
}

void MainWindowController::workspaceDidWake()
{
    // Waking cancels any release still pending from the sleep.
    sleepDelayAwaitsRecordingEnd = false;
    sleepDelayReleaseWorkItem->stop();
    waitingForMicroscopeReconnect = true;
    reconnectRetryCount = 0;
    showReconnecting();
    showTransientStatus(QStringLiteral("电脑已唤醒，正在重新连接摄像头…"),
                        QStringLiteral("Mac woke up. Reconnecting camera…"), sleepWakeMessageSeconds);
    resetImageZoomToDefaultForNewSession();
    // The first check after wake waits 1.5 s, longer than the 0.8 s after a plug-in.
    scheduleAutoReconnect(reconnectDelayAfterWake);
}

void MainWindowController::cameraController(CameraController &, const QImage &didReceiveFrame)
{
    // stop() returns before the camera has stopped: frames already on their way would paint
    // over the "disconnected" or "sleeping" state. Only a started camera's frames are shown.
    if (!acceptsCameraFrames)
        return;
    // The latest accepted frame is kept in lastRawFrame, which an unplug clears.
    lastRawFrame = didReceiveFrame;
    display(didReceiveFrame);
    startPhysicalButtonHelperAfterFirstFrameIfNeeded();
}

void MainWindowController::cameraController(CameraController &, const QString &didChangeStatus)
{
    handleControllerStatus(didChangeStatus);
}

void MainWindowController::handleControllerStatus(const QString &status)
{
    // Statuses are matched by their localized text, so each branch fires only when the
    // controller's text equals the string for the current language.
    if (status == localized(QStringLiteral("Camera 已连接"), QStringLiteral("Camera connected"))) {
        // When no frame is held, the disconnected overlay is hidden only if it is showing, and the
        // fullscreen overlays are synced to match. While a frame is held, the reconnecting status
        // stays instead.
        if (!isHoldingLastFrameDuringReconnect) {
            if (previewDisconnectedLabel->isVisibleTo(window_)) {
                previewDisconnectedLabel->hide();
                syncFullscreenPreviewOverlays();
            }
        } else {
            showReconnecting();
        }
        setSteadyStatus(QStringLiteral("Camera 已连接"), QStringLiteral("Camera connected"));
    } else if (status == localized(QStringLiteral("录像已开始"), QStringLiteral("Recording started"))) {
        showTransientStatus(QStringLiteral("录像已开始"), QStringLiteral("Recording started"),
                            connectionMessageSeconds);
    } else if (status == localized(QStringLiteral("录像已保存"), QStringLiteral("Recording saved"))) {
        showTransientStatus(QStringLiteral("录像已保存"), QStringLiteral("Recording saved"),
                            connectionMessageSeconds);
    } else if (status ==
                   localized(QStringLiteral("未找到摄像头。请插入显微镜后点击刷新。"),
                             QStringLiteral("No camera found. Connect the microscope and click Refresh.")) ||
               status.startsWith(
                   localized(QStringLiteral("摄像头启动失败："), QStringLiteral("Camera start failed: ")))) {
        // The "not found" text or any text starting with the start-failure prefix, whatever detail
        // follows, shows unavailable and keeps the full text as the status.
        showUnavailable();
        setSteadyStatusText(status);
    } else {
        setSteadyStatusText(status);
    }
}

void MainWindowController::cameraController(CameraController &, bool didChangeRecording,
                                            const std::optional<QString> &url)
{
    // true means recording has started. false means it has stopped, and url then names the saved
    // file when there is one.
    isRecording = didChangeRecording;
    currentRecordingURL = url;
    if (didChangeRecording) {
        isStoppingRecording = false;
        recordButton->setEnabled(true);
        startRecordingTimerIfNeeded();
        updateRecordButton();
        showTransientStatus(QStringLiteral("录像已开始"), QStringLiteral("Recording started"),
                            connectionMessageSeconds);
        // The transient toast flag is dropped, so the persistent recording toast takes over the
        // bar.
        previewActionShowsTransientToast = false;
        updatePersistentRecordingPreviewToast();
        return;
    }
    stopRecordingTimer();
    isStoppingRecording = false;
    recordButton->setEnabled(true);
    updateRecordButton();
    // A stop caused by low disk space shows its own five-second message and suppresses the saved
    // toast.
    if (recordingStoppedForLowDiskSpace) {
        recordingStoppedForLowDiskSpace = false;
        showTransientStatusText(localized(QStringLiteral("磁盘空间不足，录像已停止并保存。"),
                                          QStringLiteral("Disk space was low. Recording stopped and saved.")),
                                5.0);
    } else if (url) {
        showTransientStatus(QStringLiteral("录像已保存"), QStringLiteral("Recording saved"),
                            connectionMessageSeconds);
        // A check-mark toast marked as success, shown for 2 s, confirms the saved video.
        showPreviewToast(
            QStringLiteral("\u2713"),
            localized(QStringLiteral("视频保存成功"), QStringLiteral("Video saved successfully")),
            QStringLiteral("success"), 2.0, false);
    }
    // The recording is finished: a suspend that waited for it may go ahead.
    if (sleepDelayAwaitsRecordingEnd) {
        sleepDelayAwaitsRecordingEnd = false;
        sleepDelayReleaseWorkItem->stop();
        if (env_.sleepWake)
            env_.sleepWake->releaseSleepDelay();
    }
}

} // namespace tarnel
