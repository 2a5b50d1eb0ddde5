#pragma once
// A main window on the simulated camera platform, a manual clock and a simulated sleep
// monitor, with read access to the controller's state.

#include "app/window/main_window_controller.h"
#include "app/window/preview_image_view.h"
#include "app/window/preview_toast_icon_badge_view.h"
#include "platform/power/simulated_sleep_wake_monitor.h"
#include "platform/simulated/simulated_camera_system.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <memory>

namespace tarnel
{

class MainWindowTestAccess
{
  public:
    explicit MainWindowTestAccess(MainWindowController &w) : w(w) {}
    MainWindowController &w;

    QLabel *status() const { return w.statusLabel; }
    QLabel *blackMessage() const { return w.previewDisconnectedLabel; }
    QFrame *bar() const { return w.previewActionBar; }
    QLabel *barMessage() const { return w.previewActionMessageLabel; }
    PreviewToastIconBadgeView *badge() const { return w.previewActionIconBadge; }
    PreviewImageView *preview() const { return w.preview; }
    QComboBox *devicePopup() const { return w.devicePopup; }
    QComboBox *resolutionPopup() const { return w.resolutionPopup; }
    QComboBox *languagePopup() const { return w.languagePopup; }
    QSlider *zoomSlider() const { return w.zoomSlider; }
    SegmentedControl *rotation() const { return w.rotationSegmented; }
    QPushButton *snapButton() const { return w.snapButton; }
    QPushButton *zoomOutButton() const { return w.zoomOutButton; }
    QWidget *previewContainer() const;

    bool blackMessageShown() const { return w.previewDisconnectedLabel->isVisibleTo(w.window()); }
    bool barShown() const { return w.previewActionBar->isVisibleTo(w.window()); }
    double barAlpha() const { return w.previewActionBarAlpha; }
    QColor barBorder() const { return w.previewActionBarBorderColor; }
    bool holdingLastFrame() const { return w.isHoldingLastFrameDuringReconnect; }
    bool waitingForReconnect() const { return w.waitingForMicroscopeReconnect; }
    qint64 retryCount() const { return w.reconnectRetryCount; }
    bool reconnectPending() const { return w.autoReconnectWorkItem->isActive(); }
    bool zoomAnimating() const { return w.zoomAnimationTimer->isActive(); }
    double zoomFactor() const { return w.zoomFactor; }
    bool buttonHelperRunning() const { return w.buttonHelperRunning; }
    bool hasLastRawFrame() const { return !w.lastRawFrame.isNull(); }
    CameraResolution currentResolution() const { return w.currentResolution; }
    int rotationDegrees() const { return w.rotationDegrees; }
    bool recording() const { return w.isRecording; }
    CameraController &camera() const { return *w.camera; }
};

struct WindowHarness {
    explicit WindowHarness(std::vector<SimulatedCameraConfig> cameras = {manualMicroscope()},
                           bool demo = false);
    ~WindowHarness();

    // Runs the first device scan, 0.4 s after construction.
    void finishLaunching();
    // Delivers a preview frame as the camera controller would.
    void deliverFrame(int width = 960, int height = 540);
    void advance(double seconds) { scheduler->advance(seconds); }

    static SimulatedCameraConfig manualMicroscope();
    static SimulatedCameraConfig camera(const std::string &name, const std::string &uniqueID,
                                        CameraDeviceType type,
                                        std::vector<std::pair<int, int>> sizes = {{1280, 720}, {640, 480}});

    std::shared_ptr<SimulatedCameraSystem> system;
    ManualUiScheduler *scheduler = nullptr;
    SimulatedSleepWakeMonitor *sleepWake = nullptr;
    std::unique_ptr<MainWindowController> window;
    std::unique_ptr<MainWindowTestAccess> access;
};

// A frame whose pixels tell where they came from.
QImage patternFrame(int width, int height);

} // namespace tarnel
