// Building the main window: the layout, the parts in their order, and teardown.

#include "app/window/main_window_controller.h"

#include "app/window/actions/window_actions.h"
#include "app/window/auxiliary/auxiliary_windows.h"
#include "app/window/camera_controls/camera_controls_presenter.h"
#include "app/window/fullscreen/fullscreen_preview.h"
#include "app/window/language/language_switch.h"
#include "app/window/layout/window_layout_metrics.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/recording/recording_control.h"
#include "app/window/session/camera_session_flow.h"
#include "app/window/session/physical_button_bridge.h"
#include "app/window/shortcut_help/shortcut_help_window.h"
#include "app/window/snapshot/snapshot_control.h"
#include "app/window/status/status_line.h"
#include "app/window/view/preview_container.h"
#include "app/window/view/preview_image_view.h"
#include "app/window/view/preview_surface_watcher.h"
#include "app/window/view/view_controls.h"
#include "app/window/view/view_state.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tarnel
{
namespace
{

// This delay is passed to initialScanTimer_->start at the end of the constructor.
constexpr double firstDeviceScanDelay = 0.4;

} // namespace

// The parts are built in the order of the header's fields, and each one receives pointers or
// references to parts built earlier. The scheduler is created first because most parts take it.
MainWindowController::MainWindowController(MainWindowEnvironment environment, QObject *parent)
    : QObject(parent), env_(std::move(environment))
{
    if (!env_.scheduler)
        env_.scheduler = createQtUiScheduler();
    UiScheduler &scheduler = *env_.scheduler;

    window_ = new QWidget(nullptr, Qt::Window);
    window_->setWindowTitle(QStringLiteral("TARNEL"));
    window_->setMinimumSize(layout::minimumWindowWidth, layout::minimumWindowHeight);
    window_->resize(layout::windowWidth, layout::windowHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), QSize(layout::windowWidth, layout::windowHeight));
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    // With autoFillBackground set, the palette's Window colour is painted behind every child
    // widget.
    window_->setAutoFillBackground(true);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, TarnelTheme::windowBackground);
    window_->setPalette(palette);
    // texts_ is a member, so it is already constructed when the body runs and can be handed to the
    // layout builder.
    widgets_ = buildMainWindowLayout(window_, texts_);

    actions_ = std::make_unique<WindowActions>();
    overlays_ = std::make_unique<PreviewOverlayPresenter>(scheduler);
    // The main preview is registered as an overlay surface here. The fullscreen surface is added
    // and removed later, as the fullscreen window opens and closes.
    overlays_->addSurface(widgets_.preview.get());
    status_ = std::make_unique<StatusLine>(widgets_.statusLabel, scheduler);
    view_ = std::make_unique<ViewState>(scheduler, env_.camera, widgets_.zoomSlider);
    // These callbacks capture this and call overlays_. The destructor resets view_ before
    // overlays_, so they never run against a destroyed presenter.
    view_->onFrameProcessed = [this](const QImage &image) { overlays_->showFrame(image); };
    view_->onHeldFrameRedrawn = [this](const QImage &image) { overlays_->redrawHeldFrame(image); };
    viewControls_ = std::make_unique<ViewControls>(widgets_, *view_, *overlays_);
    // The sound effects must exist before folder_, recording_ and snapshots_, which take them by
    // reference or pointer.
    if (!env_.sounds)
        env_.sounds = makeDesktopSoundEffects();
    folder_ = std::make_unique<SaveFolder>(*status_, *env_.sounds, env_.desktop, window_);
    RecordingControl::Parts recordingParts{overlays_.get(), status_.get(),     view_.get(),
                                           folder_.get(),   env_.sounds.get(), env_.freeSpace.get()};
    recording_ = std::make_unique<RecordingControl>(RecordingControl::Widgets{widgets_.recordButton,
                                                                              widgets_.recIndicatorLabel,
                                                                              widgets_.videoFormatSegmented},
                                                    env_.camera, scheduler, recordingParts);
    SnapshotControl::Parts snapshotParts;
    snapshotParts.camera = env_.camera;
    snapshotParts.view = view_.get();
    snapshotParts.overlays = overlays_.get();
    snapshotParts.status = status_.get();
    snapshotParts.folder = folder_.get();
    snapshotParts.sounds = env_.sounds.get();
    snapshotParts.photoFormatSegmented = widgets_.photoFormatSegmented;
    snapshotParts.files = env_.photoFiles;
    snapshots_ = std::make_unique<SnapshotControl>(std::move(snapshotParts));

    PhysicalButtonBridge::Window buttonWindow;
    // buttons_ is built before session_, so this checks session_ and returns nullptr until the
    // session exists.
    buttonWindow.selectedCameraDevice = [this] {
        return session_ ? session_->selectedCameraDevice() : nullptr;
    };
    buttonWindow.perform = [this](WindowCommand command) { actions_->trigger(command); };
    buttonWindow.status = status_.get();
    // env_.buttonHelper is moved into the bridge and is empty in env_ afterwards.
    buttons_ = std::make_unique<PhysicalButtonBridge>(std::move(buttonWindow), scheduler,
                                                      std::move(env_.buttonHelper));
    CameraSessionFlow::Parts parts;
    parts.camera = env_.camera;
    parts.deviceMonitor = env_.deviceMonitor.get();
    parts.sleepWake = env_.sleepWake.get();
    parts.scheduler = &scheduler;
    parts.devicePopup = widgets_.devicePopup;
    parts.resolutionPopup = widgets_.resolutionPopup;
    parts.overlays = overlays_.get();
    parts.status = status_.get();
    parts.view = view_.get();
    parts.recording = recording_.get();
    parts.observer = buttons_.get();
    session_ = std::make_unique<CameraSessionFlow>(std::move(parts));
    auxiliary_ =
        std::make_unique<AuxiliaryWindows>(window_, *status_, [this] { return diagnosticReportFacts(); });
    // env_.camera is dereferenced without a check, so the constructor requires a camera.
    cameraControls_ =
        std::make_unique<CameraControlsPresenter>(window_, env_.camera->controlsSession(), scheduler);

    LanguageSwitch::Parts languageParts{&texts_,          cameraControls_.get(), recording_.get(),
                                        snapshots_.get(), overlays_.get(),       session_.get(),
                                        status_.get()};
    languageSwitch_ = std::make_unique<LanguageSwitch>(widgets_, languageParts);
    // installMainMenu uses menuBar_, which is only created below in installFullscreenMenuAndKeys.
    connect(languageSwitch_.get(), &LanguageSwitch::menuOutdated, this,
            &MainWindowController::installMainMenu);

    connectControls();
    installFullscreenMenuAndKeys();
    recording_->updateRecordButton(); // its title follows the recording state
    fitHalfRowControls(widgets_);
    applyShortcutTooltips();
    status_->setSteadyStatus(QStringLiteral("就绪"), QStringLiteral("Ready"));

    // The scan timer is created last, after every part it reaches through session_ exists. The
    // QPointer makes a callback that fires after destruction a no-op.
    initialScanTimer_ = scheduler.createTimer(this);
    QPointer<MainWindowController> self(this);
    initialScanTimer_->start(firstDeviceScanDelay, false, [self] {
        if (self)
            self->session_->refreshDevicesAndStart();
    });
}

MainWindowController::~MainWindowController()
{
    teardown();
    // The parts borrow the window's widgets: they go first.
    languageSwitch_.reset();
    cameraControls_.reset();
    auxiliary_.reset();
    shortcutHelp_.reset();
    fullscreen_.reset();
    previewSurface_.reset();
    session_.reset();
    buttons_.reset();
    snapshots_.reset(); // waits for photos already asked for
    recording_.reset();
    folder_.reset();
    viewControls_.reset();
    view_.reset();
    status_.reset();
    overlays_.reset();
    // The preview widget is released before window_ is deleted.
    widgets_.preview.reset();
    delete window_;
}

PhysicalButtonController &MainWindowController::physicalButtons() const
{
    // The controller is owned by buttons_, so the reference is valid only while buttons_ exists.
    return buttons_->controller();
}

void MainWindowController::showWindow()
{
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MainWindowController::teardown()
{
    // The initial scan is stopped first, so it cannot start the camera during shutdown. The key
    // filter is removed before the windows it routes to are closed. session_->shutDown comes last,
    // after recording and the button helper have stopped.
    initialScanTimer_->stop();
    keyboardMonitor_.reset();
    exitFullscreenPreview();
    shortcutHelp_->closeKeyboardShortcutsWindow();
    if (recording_->isRecording())
        recording_->stopRecording();
    buttons_->controller().stopPhysicalButtonHelper();
    session_->shutDown();
}

} // namespace tarnel
