#pragma once
// The application's main window. A composition shell: it builds the layout, owns the parts
// that hold the window's state and connects them:
//   PreviewOverlayPresenter  what is drawn over the preview (black message, toasts, bars)
//   StatusLine               the status text and its history
//   ViewState                zoom, mirror, rotation and the display path
//   ViewControls             the mirror switch and the rotation control, with their toasts
//   SaveFolder               the save folder: its check, Open Folder and Choose Folder
//   RecordingControl         the Record / Stop button, the free-space guard, the recording's reports
//   SnapshotControl          Snap and the photo format; photos are made off the UI thread
//   CameraSessionFlow        devices, camera start, unplug / plug-in, sleep / wake
//   WindowActions            one action per command, shared by buttons, menu and keys
//   TextBinder               every fixed text of the window, relabelled on a language switch
//   LanguageSwitch           the language popup and what a switch relabels
//   AuxiliaryWindows         the about window and the diagnostic report
//   CameraControlsPresenter  the "Camera Controls" window, made when first asked for
//   FullscreenPreview        the fullscreen window, drawn on by the overlay presenter while open
//   KeyboardShortcutFilter   the application's keys, ahead of every widget and the menu
//   ShortcutHelp             the "Keyboard Shortcuts" window; the menu bar is built here too
//
// Thread: UI thread only. Camera callbacks, hotplug and sleep notifications all arrive there.

#include "app/buttons/button_helper_client.h"
#include "app/camera/camera_controller.h"
#include "app/camera/device_monitor.h"
#include "app/camera/recording/movie_file.h"
#include "app/core/free_space.h"
#include "app/core/ui_scheduler.h"
#include "app/window/actions/window_command.h"
#include "app/window/keys/keyboard_shortcut_filter.h"
#include "app/window/layout/main_window_widgets.h"
#include "app/window/recording/save_folder.h"
#include "app/window/report/diagnostic_report.h"
#include "app/window/texts/text_binder.h"
#include "platform/power/sleep_wake_monitor.h"
#include "platform/sound/sound_effects.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QMenuBar;
class QWidget;

namespace tarnel
{

class AuxiliaryWindows;
class CameraControlsPresenter;
class PhysicalButtonBridge;
class PhysicalButtonController;
class CameraSessionFlow;
class FullscreenPreview;
class LanguageSwitch;
class PreviewSurfaceWatcher;
class ShortcutHelp;
class PreviewOverlayPresenter;
class RecordingControl;
class SnapshotControl;
class StatusLine;
class ViewControls;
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
    // The desktop's sounds, the real volume's free space, the real file system for photos and
    // the desktop's folder dialog and file manager when left empty.
    std::unique_ptr<SoundEffects> sounds;
    std::shared_ptr<const FreeSpaceProbe> freeSpace;
    std::shared_ptr<MovieFileSystem> photoFiles;
    SaveFolder::Desktop desktop;
};

class MainWindowController : public QObject, public ShortcutTarget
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
    SnapshotControl &snapshots() const { return *snapshots_; }
    SaveFolder &saveFolder() const { return *folder_; }
    CameraSessionFlow &session() const { return *session_; }
    WindowActions &actions() const { return *actions_; }
    PhysicalButtonController &physicalButtons() const;
    AuxiliaryWindows &auxiliaryWindows() const { return *auxiliary_; }
    CameraControlsPresenter &cameraControls() const { return *cameraControls_; }
    // The window's fixed texts; parts that add texts of their own (the menu) bind them here so
    // that a language switch relabels them too.
    TextBinder &texts() { return texts_; }
    CameraController *camera() const { return env_.camera.get(); }
    FullscreenPreview &fullscreen() const { return *fullscreen_; }
    ShortcutHelp &shortcutHelp() const { return *shortcutHelp_; }
    QMenuBar *menuBar() const { return menuBar_; }

    // Carries out a command of the action table.
    void perform(WindowCommand command);

    // What the diagnostic report states, gathered now.
    DiagnosticReportFacts diagnosticReportFacts() const;
    void enterFullscreenPreview();
    void exitFullscreenPreview();
    // Leaves the fullscreen preview when it is open, else opens it.
    void fullscreenClicked();
    void showKeyboardShortcuts();
    // Builds the menu bar anew in the current language.
    void installMainMenu();

    // ShortcutTarget: what the key filter asks the window.
    bool auxiliaryWindowVisible() const override;
    bool fullscreenPreviewOpen() const override;
    void performShortcut(WindowCommand command) override;

  private:
    void connectControls();
    void applyShortcutTooltips();
    void installFullscreenMenuAndKeys();
    void teardown();

    MainWindowEnvironment env_;
    QWidget *window_ = nullptr; // owned: deleted in the destructor
    MainWindowWidgets widgets_;
    std::unique_ptr<UiTimer> initialScanTimer_;

    // Parts, in the order they are built; each may use those before it.
    std::unique_ptr<WindowActions> actions_;
    std::unique_ptr<PreviewOverlayPresenter> overlays_;
    std::unique_ptr<StatusLine> status_;
    std::unique_ptr<ViewState> view_;
    std::unique_ptr<ViewControls> viewControls_;
    std::unique_ptr<SaveFolder> folder_;
    std::unique_ptr<RecordingControl> recording_;
    std::unique_ptr<SnapshotControl> snapshots_;
    std::unique_ptr<PhysicalButtonBridge> buttons_;
    std::unique_ptr<CameraSessionFlow> session_;
    std::unique_ptr<AuxiliaryWindows> auxiliary_;
    std::unique_ptr<CameraControlsPresenter> cameraControls_;
    TextBinder texts_;
    std::unique_ptr<LanguageSwitch> languageSwitch_;
    std::unique_ptr<FullscreenPreview> fullscreen_;
    std::unique_ptr<PreviewSurfaceWatcher> previewSurface_;
    std::unique_ptr<ShortcutHelp> shortcutHelp_;
    QMenuBar *menuBar_ = nullptr; // in the window's layout
    std::unique_ptr<KeyboardShortcutFilter> keyboardMonitor_;
};

} // namespace tarnel
