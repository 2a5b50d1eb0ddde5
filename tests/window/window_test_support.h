#pragma once
// A main window on the simulated camera platform, a manual clock and a simulated sleep
// monitor, with read access to the controller's state.

#include "app/window/main_window_controller.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/overlay/preview_toast_icon_badge_view.h"
#include "app/window/recording/recording_control.h"
#include "app/window/session/camera_session_flow.h"
#include "app/window/session/physical_button_bridge.h"
#include "app/window/status/status_line.h"
#include "app/window/view/preview_image_view.h"
#include "app/window/view/view_state.h"
#include "platform/power/simulated_sleep_wake_monitor.h"
#include "platform/simulated/simulated_camera_system.h"
#include "platform/sound/sound_effects.h"
#include "tests/camera/recording/fake_movie_file_system.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <memory>

namespace tarnel
{

// Stands in for the button helper process: remembers whether it runs and how it was started.
struct FakeButtonHelperClient : ButtonHelperClient {
    void start(const QString &vid, const QString &pid, const std::optional<QString> &location, bool,
               bool) override
    {
        running = true;
        ++starts;
        lastArguments = {vid, pid, location.value_or(QString())};
    }
    void stop() override { running = false; }

    bool running = false;
    int starts = 0;
    QStringList lastArguments;
};

// Reads the window's state through its parts' public operations.
class MainWindowTestAccess
{
  public:
    explicit MainWindowTestAccess(MainWindowController &w) : w(w) {}
    MainWindowController &w;

    const MainWindowWidgets &widgets() const { return w.widgets(); }
    QLabel *status() const { return widgets().statusLabel; }
    QLabel *blackMessage() const { return widgets().preview->blackMessageLabel(); }
    QFrame *bar() const { return widgets().preview->actionBar(); }
    QLabel *barMessage() const { return widgets().preview->actionBarMessageLabel(); }
    PreviewToastIconBadgeView *badge() const { return widgets().preview->actionBarBadge(); }
    PreviewImageView *preview() const { return widgets().preview->imageView(); }
    QComboBox *devicePopup() const { return widgets().devicePopup; }
    QComboBox *resolutionPopup() const { return widgets().resolutionPopup; }
    QComboBox *languagePopup() const { return widgets().languagePopup; }
    QSlider *zoomSlider() const { return widgets().zoomSlider; }
    SegmentedControl *rotation() const { return widgets().rotationSegmented; }
    QPushButton *snapButton() const { return widgets().snapButton; }
    QPushButton *zoomOutButton() const { return widgets().zoomOutButton; }
    QWidget *previewContainer() const;

    bool blackMessageShown() const { return widgets().preview->blackMessageShown(); }
    bool barShown() const { return widgets().preview->actionBarShown(); }
    double barAlpha() const { return w.overlays().barContent().alpha; }
    QColor barBorder() const { return w.overlays().barContent().border; }
    bool holdingLastFrame() const { return w.overlays().isHoldingLastFrameDuringReconnect(); }
    bool waitingForReconnect() const { return w.session().waitingForMicroscopeReconnect(); }
    qint64 retryCount() const { return w.session().reconnectRetryCount(); }
    bool reconnectPending() const { return w.session().isReconnectPending(); }
    bool zoomAnimating() const { return w.viewState().isZoomAnimating(); }
    double zoomFactor() const { return w.viewState().zoomFactor(); }
    FakeButtonHelperClient *buttonClient = nullptr; // none in demo mode
    bool buttonHelperRunning() const { return buttonClient && buttonClient->running; }
    bool hasLastRawFrame() const { return !w.viewState().lastRawFrame().isNull(); }
    CameraResolution currentResolution() const { return w.session().currentResolution(); }
    int rotationDegrees() const { return w.viewState().rotationDegrees(); }
    bool recording() const { return w.recording().isRecording(); }
    CameraController &camera() const { return *w.camera(); }
};

struct WindowHarness {
    // `cameraOptions` sets the camera controller's movie writer and file system.
    explicit WindowHarness(std::vector<SimulatedCameraConfig> cameras = {manualMicroscope()},
                           bool demo = false, CameraController::Options cameraOptions = {});
    ~WindowHarness();

    // Runs the first device scan, 0.4 s after construction, and waits for its camera list.
    void finishLaunching();
    // Delivers a preview frame as the camera controller would.
    void deliverFrame(int width = 960, int height = 540);
    // Moves the clock; a camera list asked for by a timer that fired is waited for at that
    // timer's time, as a real one arrives long before the next timer.
    void advance(double seconds);
    // Runs the UI thread's queued calls until no camera list is awaited.
    void waitForDeviceList();

    static SimulatedCameraConfig manualMicroscope();
    static SimulatedCameraConfig camera(const std::string &name, const std::string &uniqueID,
                                        CameraDeviceType type,
                                        std::vector<std::pair<int, int>> sizes = {{1280, 720}, {640, 480}});

    std::shared_ptr<SimulatedCameraSystem> system;
    ManualUiScheduler *scheduler = nullptr;
    // The desktop as the window sees it: counted sounds, a volume whose free space the test
    // sets (unknown until then), photo files with faults on demand, a folder dialog that
    // answers chosenFolder, and a file manager that records what it was asked to open.
    SilentSoundEffects *sounds = nullptr;
    std::shared_ptr<FakeFreeSpaceProbe> freeSpace = std::make_shared<FakeFreeSpaceProbe>();
    std::shared_ptr<test::FakeMovieFileSystem> photoFiles = std::make_shared<test::FakeMovieFileSystem>();
    QString chosenFolder;
    QString chooserStart;
    QStringList openedFolders;
    SimulatedSleepWakeMonitor *sleepWake = nullptr;
    std::unique_ptr<MainWindowController> window;
    std::unique_ptr<MainWindowTestAccess> access;
};

// A frame whose pixels tell where they came from.
QImage patternFrame(int width, int height);

} // namespace tarnel
