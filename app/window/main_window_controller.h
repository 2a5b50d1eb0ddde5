#pragma once
// The application's main window. A composition shell: it builds the layout, owns the parts
// that hold the window's state and connects them:
//   PreviewOverlayPresenter  what is drawn over the preview (black message, toasts, bars)
//   StatusLine               the status text and its history
//   ViewState                zoom, mirror, rotation and the display path
//   RecordingControl         the Record / Stop button and the recording's reports
//   CameraSessionFlow        devices, camera start, unplug / plug-in, sleep / wake
//   WindowActions            one action per command, shared by buttons, menu and keys
//
// Thread: UI thread only. Camera callbacks, hotplug and sleep notifications all arrive there.

#include "app/buttons/button_helper_client.h"
#include "app/camera/camera_controller.h"
#include "app/camera/device_monitor.h"
#include "app/core/ui_scheduler.h"
#include "app/window/layout/main_window_widgets.h"
#include "app/window/window_command.h"
#include "platform/power/sleep_wake_monitor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace tarnel
{

class PhysicalButtonBridge;
class PhysicalButtonController;
class CameraSessionFlow;
class PreviewOverlayPresenter;
class RecordingControl;
class StatusLine;
class ViewState;
class WindowActions;

// What the window is built on. The application passes the real platform; tests pass the
// simulated one and a manual clock.
struct MainWindowEnvironment {
    std::shared_ptr<CameraController> camera;
    std::unique_ptr<DeviceMonitor> deviceMonitor;
    std::unique_ptr<SleepWakeMonitor> sleepWake;
    std::unique_ptr<UiScheduler> scheduler;
    // Runs the microscope's button helper; none for the simulated microscope, which has no USB
    // device behind it.
    std::unique_ptr<ButtonHelperClient> buttonHelper;
    bool demoMode = false;
};

class MainWindowController : public QObject
{
    Q_OBJECT
  public:
    explicit MainWindowController(MainWindowEnvironment environment, QObject *parent = nullptr);
    ~MainWindowController() override;

    QWidget *window() const { return window_; }
    void showWindow();

    // The window's parts, for the application and for tests.
    const MainWindowWidgets &widgets() const { return widgets_; }
    PreviewOverlayPresenter &overlays() const { return *overlays_; }
    StatusLine &statusLine() const { return *status_; }
    ViewState &viewState() const { return *view_; }
    RecordingControl &recording() const { return *recording_; }
    CameraSessionFlow &session() const { return *session_; }
    WindowActions &actions() const { return *actions_; }
    PhysicalButtonController &physicalButtons() const;
    CameraController *camera() const { return env_.camera.get(); }

    // Carries out a command of the action table.
    void perform(WindowCommand command, CommandOrigin origin);

    void takeSnapshot(const QString &source);
    void enterFullscreenPreview();
    void exitFullscreenPreview();

  private:
    void connectControls();
    void applyStaticTexts();
    void applyShortcutTooltips();
    void mirrorChanged();
    void rotationChanged();
    void languageChanged();
    void photoFormatChanged();
    void refreshPhotoFormatSelection();
    void teardown();

    MainWindowEnvironment env_;
    QWidget *window_ = nullptr; // owned: deleted in the destructor
    MainWindowWidgets widgets_;
    std::unique_ptr<UiTimer> initialScanWorkItem_;

    // Parts, in the order they are built; each may use those before it.
    std::unique_ptr<WindowActions> actions_;
    std::unique_ptr<PreviewOverlayPresenter> overlays_;
    std::unique_ptr<StatusLine> status_;
    std::unique_ptr<ViewState> view_;
    std::unique_ptr<RecordingControl> recording_;
    std::unique_ptr<PhysicalButtonBridge> buttons_;
    std::unique_ptr<CameraSessionFlow> session_;
};

} // namespace tarnel
