#pragma once
// The application's single main window and everything the user does in it. One class whose
// operations are spread over one file per concern:
//   main_window_construction.cpp  window, controls, layout, theme, set-up and teardown
//   main_window_session.cpp       device list, camera start, unplug/plug-in, sleep/wake, delegate
//   main_window_status.cpp        status line, history, black message, reconnect bar, toasts
//   main_window_view.cpp          display path, zoom and its animation, mirror, rotation
//   main_window_snapshots.cpp, main_window_recording.cpp, main_window_fullscreen.cpp,
//   main_window_shortcuts.cpp, main_window_about.cpp, main_window_language.cpp,
//   main_window_buttons.cpp       the remaining commands and the physical buttons
//
// Thread: UI thread only. Camera callbacks, hotplug and sleep notifications all arrive there.
// Every delayed action is a one-shot timer from the UiScheduler held in a field; scheduling one
// replaces the pending one, and its action holds the controller through a QPointer.

#include "app/camera/camera_controller.h"
#include "app/camera/camera_controller_delegate.h"
#include "app/camera/camera_device.h"
#include "app/camera/camera_resolution.h"
#include "app/camera/device_monitor.h"
#include "app/core/ui_scheduler.h"
#include "app/window/status_history.h"
#include "app/window/view_transform.h"
#include "app/window/zoom_model.h"
#include "platform/power/sleep_wake_monitor.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace tarnel
{

class PreviewImageView;
class PreviewToastIconBadgeView;
class SegmentedControl;
class ToggleSwitch;
class PreviewContainer;

// What the window is built on. The application passes the real platform; tests pass the
// simulated one and a manual clock.
struct MainWindowEnvironment {
    std::shared_ptr<CameraController> camera;
    std::unique_ptr<DeviceMonitor> deviceMonitor;
    std::unique_ptr<SleepWakeMonitor> sleepWake;
    std::unique_ptr<UiScheduler> scheduler;
    // The simulated microscope has no USB device behind it: the button helper is not started.
    bool demoMode = false;
};

class MainWindowController : public QObject, public CameraControllerDelegate
{
    Q_OBJECT
  public:
    explicit MainWindowController(MainWindowEnvironment environment, QObject *parent = nullptr);
    ~MainWindowController() override;

    QWidget *window() const { return window_; }
    void showWindow();

    // CameraControllerDelegate
    void cameraController(CameraController &controller, const QImage &didReceiveFrame) override;
    void cameraController(CameraController &controller, const QString &didChangeStatus) override;
    void cameraController(CameraController &controller, bool didChangeRecording,
                          const std::optional<QString> &url) override;

    // --- Device and session flow ---
    void refreshDevicesAndStart();
    void startSelectedCamera();
    const CameraDevice *selectedCameraDevice() const;
    void updateResolutionPopup(std::optional<CameraResolution> selected);
    void captureDeviceWasDisconnected(const CameraDevice &device);
    void captureDeviceWasConnected(const CameraDevice *device);
    void scheduleAutoReconnect(double delay);
    void workspaceWillSleep();
    void workspaceDidWake();

    // --- Status line and overlays ---
    void setSteadyStatus(const QString &zh, const QString &en);
    void setSteadyStatusText(const QString &text);
    void showTransientStatus(const QString &zh, const QString &en, double seconds);
    void showTransientStatusText(const QString &text, double seconds);
    void recordRecentStatus(const QString &text);
    void showPreviewBlackMessage(const QString &titleZh, const QString &titleEn, const QString &subtitleZh,
                                 const QString &subtitleEn);
    QString previewBlackMessageText() const;
    bool showFrozenReconnectStatus(const QString &zh, const QString &en, const QColor &accent);
    void showPreviewToast(const QString &icon, const QString &message, const QString &kind, double seconds,
                          bool restartIfActive);
    void updatePersistentRecordingPreviewToast();
    void syncFullscreenPreviewOverlays();
    QStringList recentStatusMessages() const { return recentStatus_.entries(); }

    // --- View transform and zoom ---
    void display(const QImage &frame);
    QImage cropForZoom(const QImage &image) const;
    QImage applyViewTransform(const QImage &image) const;
    void animateZoom(double target);
    void increaseZoom();
    void decreaseZoom();
    void resetZoom();
    void resetImageZoomToDefaultForNewSession();

    // --- Later commands (wired, bodies in their own files) ---
    void takeSnapshot(const QString &source);
    void enterFullscreenPreview();
    void exitFullscreenPreview();
    void stopRecording();
    void updateRecordButton();
    void startRecordingTimerIfNeeded();
    void stopRecordingTimer();
    QString formattedRecordingElapsedTime() const;
    void refreshPhotoFormatSelection();
    void updateVideoFormatSelection();
    void applyShortcutTooltips();
    void updateCaptureRowWidthsForLanguage();
    void installMainMenu();
    void installKeyboardShortcutMonitor();
    void closeDiagnosticReportWindow();

    // --- Physical buttons ---
    void configureCallbacks();
    void startPhysicalButtonHelperNow(const CameraDevice *device, const QString &reason);
    void schedulePhysicalButtonRestart(double delay);
    void startPhysicalButtonHelperAfterFirstFrameIfNeeded();
    void stopPhysicalButtonHelper();

  public slots:
    // Control actions.
    void refreshClicked();
    void deviceChanged();
    void resolutionChanged();
    void languageChanged();
    void snapClicked();
    void recordClicked();
    void photoFormatChanged();
    void videoFormatChanged();
    void openFolderClicked();
    void chooseFolderClicked();
    void fullscreenClicked();
    void zoomOutClicked();
    void zoomInClicked();
    void resetZoomClicked();
    void zoomSliderChanged();
    void mirrorChanged();
    void mirrorLabelClicked();
    void rotationChanged();

  private:
    friend class MainWindowTestAccess;

    // Construction
    void setupProgrammaticWindow();
    void buildUI();
    QFrame *card(const QString &titleEn, QLabel *&titleRef);
    QWidget *row(QLabel *&labelRef, const QString &textEn, QWidget *control);
    void stylePrimaryButton(QPushButton *button);
    void styleSecondaryButton(QPushButton *button);
    void buildPreview(QWidget *parent);
    void applyActionBarStyle();
    // Fills the preview's action bar and shows it over everything but the black message.
    void presentActionBar(const QColor &border, const QString &symbol, const QColor &accent,
                          const QString &message, double alpha);
    QWidget *buildControlColumn(QWidget *parent);
    void teardown();

    // Session helpers
    void showUnavailable();
    void showReconnecting();
    void stopActiveRecordingForSessionEnd(bool clearRecordingURL);
    void handleControllerStatus(const QString &status);
    void runAutoReconnectCheck();
    void releaseSleepDelayWhenRecordingFinished();

    // View helpers
    void pushViewOptions(double zoomFactor);
    void zoomAnimationTick();
    void applySliderValue(int value);

    // Status helpers
    void showTransientStatusFor(const QString &text, double seconds);
    void expireToast(qint64 generation);
    void endToastBlink(qint64 generation);

    QWidget *window_ = nullptr; // owned: deleted in the destructor
    MainWindowEnvironment env_;
    std::unique_ptr<UiTimer> initialScanWorkItem;
    bool applyingSliderValue = false; // the window moves the slider itself: no action

    // Engine and connection
    std::shared_ptr<CameraController> camera;
    std::unique_ptr<UiTimer> buttonRestartWorkItem;
    bool pendingPhysicalButtonStartAfterFirstFrame = false;
    std::unique_ptr<UiTimer> autoReconnectWorkItem;
    qint64 reconnectRetryCount = 0;
    bool waitingForMicroscopeReconnect = false;
    bool acceptsCameraFrames = false; // false from the window's stop() of the camera to its next start()
    bool buttonHelperRunning = false; // stands in for the helper process until it exists
    QString buttonHelperStartReason;

    // Preview and overlays
    PreviewContainer *previewContainer = nullptr;
    PreviewImageView *preview = nullptr;
    QLabel *previewDisconnectedLabel = nullptr;
    QLabel *previewActionLabel = nullptr;
    QFrame *previewActionBar = nullptr;
    PreviewToastIconBadgeView *previewActionIconBadge = nullptr;
    QLabel *previewActionMessageLabel = nullptr;
    QLabel *previewRecordingLabel = nullptr;
    std::unique_ptr<UiTimer> previewActionResetWorkItem;
    std::unique_ptr<UiTimer> previewToastRestartWorkItem;
    qint64 previewToastGeneration = 0;
    bool previewActionShowsTransientToast = false;
    bool isHoldingLastFrameDuringReconnect = false;
    bool previewShowsPersistentReconnectStatus = false;
    QString previewBlackTitleChinese;
    QString previewBlackTitleEnglish;
    QString previewBlackSubtitleChinese;
    QString previewBlackSubtitleEnglish;
    QColor previewActionBarBorderColor;
    double previewActionBarAlpha = 1.0;

    // Device controls
    QComboBox *devicePopup = nullptr;
    QComboBox *resolutionPopup = nullptr;

    // Status
    QLabel *statusLabel = nullptr;
    std::unique_ptr<UiTimer> statusResetWorkItem;

    // Status texts
    QString steadyStatusChinese;
    QString steadyStatusEnglish;
    StatusHistory recentStatus_;
    QString physicalButtonStatusText = QStringLiteral("Unknown");

    // Controls created with the controller
    QComboBox *languagePopup = nullptr;
    QSlider *zoomSlider = nullptr;
    ToggleSwitch *mirrorSwitch = nullptr;
    SegmentedControl *rotationSegmented = nullptr;
    QPushButton *recordButton = nullptr;
    SegmentedControl *photoFormatSegmented = nullptr;
    SegmentedControl *videoFormatSegmented = nullptr;
    QLabel *mirrorCheckboxTitleLabel = nullptr;
    QLabel *recIndicatorLabel = nullptr;
    PreviewImagePipeline viewTransformContext;

    // Labels and buttons created by the layout step
    QLabel *titleLabel = nullptr;
    QLabel *languageRowLabel = nullptr;
    QLabel *cameraSectionLabel = nullptr;
    QLabel *deviceRowLabel = nullptr;
    QPushButton *refreshButton = nullptr;
    QLabel *resolutionRowLabel = nullptr;
    QLabel *captureSectionLabel = nullptr;
    QPushButton *snapButton = nullptr;
    QPushButton *openFolderButton = nullptr;
    QPushButton *chooseFolderButton = nullptr;
    QPushButton *fullscreenButton = nullptr;
    QLabel *imageZoomSectionLabel = nullptr;
    QPushButton *zoomOutButton = nullptr;
    QPushButton *zoomInButton = nullptr;
    QPushButton *originalViewButton = nullptr;
    QLabel *viewSectionLabel = nullptr;
    QLabel *rotationLabel = nullptr;
    QLabel *statusSectionLabel = nullptr;

    // Camera state
    std::vector<CameraDevice> devices;
    CameraResolution currentResolution{1920, 1080, 30};
    std::vector<CameraResolution> availableResolutions;
    bool hasUserSelectedResolution = false;

    // View transform
    double zoomFactor = 1.0;
    std::unique_ptr<UiTimer> zoomAnimationTimer;
    double zoomAnimationStartFactor = 1.0;
    double zoomAnimationTargetFactor = 1.0;
    double zoomAnimationStartTime = 0;
    bool horizontalMirror = false;
    int rotationDegrees = 0;
    QImage lastRawFrame;
    QImage lastProcessedFrame;

    // Recording
    QString outputURL;
    bool isRecording = false;
    bool isStoppingRecording = false;
    std::optional<QString> currentRecordingURL;
    std::unique_ptr<UiTimer> recordingTimer;
    std::optional<double> recordingStartTime;
    bool recordingStoppedForLowDiskSpace = false;
    bool sleepDelayAwaitsRecordingEnd = false;
    std::unique_ptr<UiTimer> sleepDelayReleaseWorkItem;

    // Fullscreen (built later; absent until then)
    PreviewImageView *fullscreenImageView = nullptr;
};

} // namespace tarnel
