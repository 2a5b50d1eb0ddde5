// The window's commands: what each entry of the action table does, and the controls wired to
// the parts.

#include "app/window/main_window_controller.h"

#include "app/core/localization.h"
#include "app/window/actions/window_actions.h"
#include "app/window/auxiliary/auxiliary_windows.h"
#include "app/window/camera_controls/camera_controls_presenter.h"
#include "app/window/overlay/preview_overlay_presenter.h"
#include "app/window/recording/recording_control.h"
#include "app/window/session/camera_session_flow.h"
#include "app/window/settings/window_settings.h"
#include "app/window/snapshot/snapshot_control.h"
#include "app/window/texts/window_texts.h"
#include "app/window/view/preview_image_view.h"
#include "app/window/view/view_controls.h"
#include "app/window/view/view_state.h"
#include "app/window/widgets/segmented_control.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tarnel
{
// The seven buttons are bound to commands on actions_ instead of having their clicks connected
// here; every commandTriggered from actions_ is routed to perform.
void MainWindowController::connectControls()
{
    const MainWindowWidgets &w = widgets_;
    connect(actions_.get(), &WindowActions::commandTriggered, this, &MainWindowController::perform);
    actions_->bindButton(w.snapButton, WindowCommand::SnapPhoto);
    actions_->bindButton(w.recordButton, WindowCommand::ToggleRecording);
    actions_->bindButton(w.fullscreenButton, WindowCommand::ToggleFullscreen);
    actions_->bindButton(w.zoomInButton, WindowCommand::ZoomIn);
    actions_->bindButton(w.zoomOutButton, WindowCommand::ZoomOut);
    actions_->bindButton(w.originalViewButton, WindowCommand::ResetZoom);
    actions_->bindButton(w.openFolderButton, WindowCommand::OpenSaveFolder);

    // The image view keeps this callback outside Qt's connection cleanup, so the guard stops it
    // from reaching a destroyed controller.
    QPointer<MainWindowController> self(this);
    w.preview->imageView()->onDoubleClick = [self] {
        if (self)
            self->enterFullscreenPreview();
    };
    // Stops initialScanTimer_ first, so its pending timeout cannot fire after this manual refresh.
    connect(w.refreshButton, &QPushButton::clicked, this, [this] {
        initialScanTimer_->stop();
        session_->refreshDevicesAndStart();
    });
    connect(w.photoFormatSegmented, &SegmentedControl::selectionChanged, snapshots_.get(),
            &SnapshotControl::photoFormatChanged);
    connect(w.videoFormatSegmented, &SegmentedControl::selectionChanged, recording_.get(),
            &RecordingControl::videoFormatChanged);
    // Choosing a folder has no command in this switch, so the button calls the folder part
    // directly.
    connect(w.chooseFolderButton, &QPushButton::clicked, this, [this] { folder_->chooseFolderClicked(); });
}

void MainWindowController::perform(WindowCommand command)
{
    switch (command) {
    case WindowCommand::SnapPhoto:
        snapshots_->takeSnapshot();
        break;
    case WindowCommand::ToggleRecording:
        recording_->recordClicked();
        break;
    case WindowCommand::ToggleFullscreen:
        fullscreenClicked();
        break;
    case WindowCommand::ExitFullscreen:
        exitFullscreenPreview();
        break;
    case WindowCommand::ZoomIn:
        view_->increaseZoom();
        break;
    case WindowCommand::ZoomOut:
        view_->decreaseZoom();
        break;
    case WindowCommand::ResetZoom:
        view_->resetZoom();
        break;
    case WindowCommand::ToggleMirror:
        viewControls_->toggleMirror();
        break;
    case WindowCommand::RotateTo0:
    case WindowCommand::RotateTo90:
    case WindowCommand::RotateTo180:
    case WindowCommand::RotateTo270:
        // The segment index is the command's distance from RotateTo0: RotateTo180 − RotateTo0 = 2,
        // the third segment (180°). This relies on the four rotate values being consecutive and in
        // this order.
        viewControls_->rotateToSegment(static_cast<int>(command) -
                                       static_cast<int>(WindowCommand::RotateTo0));
        break;
    case WindowCommand::ShowCameraControls:
        cameraControls_->showCameraControlsWindow();
        break;
    case WindowCommand::ShowDiagnosticReport:
        auxiliary_->showDiagnosticReportWindow();
        break;
    case WindowCommand::ShowAbout:
        auxiliary_->showAboutWindow();
        break;
    case WindowCommand::ShowKeyboardShortcuts:
        showKeyboardShortcuts();
        break;
    case WindowCommand::OpenSaveFolder:
        folder_->openFolderClicked();
        break;
    case WindowCommand::Quit:
        // Quit closes the main window instead of ending the process directly.
        window_->close();
        break;
    }
}

} // namespace tarnel
