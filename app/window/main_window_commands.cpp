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
#include "app/window/view/view_state.h"
#include "app/window/widgets/segmented_control.h"
#include "app/window/widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

namespace tarnel
{
namespace
{

constexpr double viewToastSeconds = 1.5;
constexpr int rotationAngles[] = {0, 90, 180, 270};

// Makes a label and its box toggle the mirror switch when clicked.
class ClickForwarder : public QObject
{
  public:
    ClickForwarder(QObject *parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action))
    {
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            action_();
            return true;
        }
        return false;
    }

  private:
    std::function<void()> action_;
};

} // namespace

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

    QPointer<MainWindowController> self(this);
    w.preview->imageView()->onDoubleClick = [self] {
        if (self)
            self->enterFullscreenPreview();
    };
    connect(w.refreshButton, &QPushButton::clicked, this, [this] {
        initialScanWorkItem_->stop();
        session_->refreshDevicesAndStart();
    });
    connect(w.languagePopup, &QComboBox::activated, this, &MainWindowController::languageChanged);
    connect(w.photoFormatSegmented, &SegmentedControl::selectionChanged, snapshots_.get(),
            &SnapshotControl::photoFormatChanged);
    connect(w.videoFormatSegmented, &SegmentedControl::selectionChanged, recording_.get(),
            &RecordingControl::videoFormatChanged);
    connect(w.chooseFolderButton, &QPushButton::clicked, this, [this] { folder_->chooseFolderClicked(); });
    connect(w.mirrorSwitch, &QAbstractButton::clicked, this, &MainWindowController::mirrorChanged);
    auto *forwarder = new ClickForwarder(this, [this] { perform(WindowCommand::ToggleMirror); });
    w.mirrorCheckboxTitleLabel->installEventFilter(forwarder);
    w.mirrorBox->installEventFilter(forwarder);
    connect(w.rotationSegmented, &SegmentedControl::selectionChanged, this,
            &MainWindowController::rotationChanged);

    w.mirrorSwitch->setChecked(view_->horizontalMirror());
    const int degrees = view_->rotationDegrees();
    w.rotationSegmented->setSelectedSegment(degrees == 90 ? 1 : degrees == 180 ? 2 : degrees == 270 ? 3 : 0);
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
        widgets_.mirrorSwitch->setChecked(!widgets_.mirrorSwitch->isChecked());
        mirrorChanged();
        break;
    case WindowCommand::RotateTo0:
    case WindowCommand::RotateTo90:
    case WindowCommand::RotateTo180:
    case WindowCommand::RotateTo270:
        widgets_.rotationSegmented->setSelectedSegment(static_cast<int>(command) -
                                                       static_cast<int>(WindowCommand::RotateTo0));
        rotationChanged();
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
        window_->close();
        break;
    }
}

void MainWindowController::mirrorChanged()
{
    const bool on = widgets_.mirrorSwitch->isChecked();
    view_->setHorizontalMirror(on);
    const QString state = on ? localizedUiText(QStringLiteral("On")) : localizedUiText(QStringLiteral("Off"));
    overlays_->showPreviewToast(QStringLiteral("="),
                                localizedUiText(QStringLiteral("Horizontal Mirror")) + QStringLiteral("  ") +
                                    state,
                                QStringLiteral("mirror"), viewToastSeconds, false);
}

void MainWindowController::rotationChanged()
{
    const int segment = widgets_.rotationSegmented->selectedSegment();
    if (segment >= 0 && segment < 4)
        view_->setRotationDegrees(rotationAngles[segment]);
    overlays_->showPreviewToast(QStringLiteral("\u21BB"),
                                localizedUiText(QStringLiteral("Rotation")) + QStringLiteral("  ") +
                                    QString::number(view_->rotationDegrees()) + QStringLiteral("°"),
                                QStringLiteral("rotation"), viewToastSeconds, false);
}

} // namespace tarnel
