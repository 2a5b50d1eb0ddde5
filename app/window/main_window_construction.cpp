// Building the main window: fields, set-up order, the controls and their layout, and teardown.

#include "app/window/main_window_controller.h"

#include "app/core/localization.h"
#include "app/window/preview_container.h"
#include "app/window/preview_image_view.h"
#include "app/window/preview_toast_icon_badge_view.h"
#include "app/window/segmented_control.h"
#include "app/window/symbol_icons.h"
#include "app/window/tarnel_theme.h"
#include "app/window/toggle_switch.h"
#include "app/window/window_layout_metrics.h"
#include "app/window/window_settings.h"
#include "app/window/window_texts.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace tarnel
{
namespace
{

using namespace TarnelTheme;
using namespace layout;

constexpr double firstDeviceScanDelay = 0.4;

} // namespace

// The initialiser reads env_.camera, not the moved-from environment, so it relies on env_ being
// declared before camera, because members are initialised in declaration order.
MainWindowController::MainWindowController(MainWindowEnvironment environment, QObject *parent)
    : QObject(parent), env_(std::move(environment)), camera(env_.camera)
{
    // When the caller supplies no scheduler, a Qt-backed one is made here, before the nine timers
    // below are created from it.
    if (!env_.scheduler)
        env_.scheduler = createQtUiScheduler();
    UiScheduler &scheduler = *env_.scheduler;
    // Every timer is made with this controller as owner before anything can start one; teardown
    // stops all nine of them.
    buttonRestartWorkItem = scheduler.createTimer(this);
    autoReconnectWorkItem = scheduler.createTimer(this);
    previewActionResetWorkItem = scheduler.createTimer(this);
    previewToastRestartWorkItem = scheduler.createTimer(this);
    statusResetWorkItem = scheduler.createTimer(this);
    zoomAnimationTimer = scheduler.createTimer(this);
    recordingTimer = scheduler.createTimer(this);
    sleepDelayReleaseWorkItem = scheduler.createTimer(this);
    initialScanWorkItem = scheduler.createTimer(this);

    // Both languages are kept, so the steady status and the black-preview message can be shown in
    // whichever language is current.
    steadyStatusChinese = QStringLiteral("就绪");
    steadyStatusEnglish = QStringLiteral("Ready");
    previewBlackTitleChinese = QStringLiteral("相机已断开");
    previewBlackTitleEnglish = QStringLiteral("Camera disconnected");
    previewBlackSubtitleChinese = QStringLiteral("重新连接显微镜后，实时预览将自动恢复");
    previewBlackSubtitleEnglish =
        QStringLiteral("Live preview will resume automatically after reconnecting the microscope");
    // setAlphaF takes 0 to 1, so the border is successGreen at 58 percent opacity.
    previewActionBarBorderColor = successGreen;
    previewActionBarBorderColor.setAlphaF(0.58f);

    // Without a saved resolution this falls back to {1920, 1080, 30}, and
    // hasUserSelectedResolution stays false, so the fallback is never taken for a user choice.
    const std::optional<CameraResolution> saved = savedResolution();
    currentResolution = saved.value_or(CameraResolution{1920, 1080, 30});
    hasUserSelectedResolution = saved.has_value();
    availableResolutions.assign(commonResolutions.begin(), commonResolutions.end());
    // Mirror, rotation and output folder are restored here because buildUI, reached through
    // setupProgrammaticWindow, reads them to set the controls' initial state.
    horizontalMirror = window_settings::savedMirror();
    rotationDegrees = window_settings::savedRotation();
    outputURL = window_settings::outputFolder();

    // The window has no parent, so Qt will not delete it and the destructor does.
    window_ = new QWidget(nullptr, Qt::Window);
    window_->setWindowTitle(QStringLiteral("TARNEL"));
    window_->setMinimumSize(minimumWindowWidth, minimumWindowHeight);
    window_->resize(windowWidth, windowHeight);
    // The frame is centred in the primary screen's available area. For instance, a 1000x700 frame
    // centred on (960, 540) gets its top left at (461, 191), because QRect halves width minus one.
    // With no primary screen the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), QSize(windowWidth, windowHeight));
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    // This must come after the restores above, since the controls it builds take their initial
    // values from those fields.
    setupProgrammaticWindow();
}

MainWindowController::~MainWindowController()
{
    // teardown runs while window_ and its child widgets still exist; only afterwards is the window
    // deleted.
    teardown();
    delete window_;
}

void MainWindowController::showWindow()
{
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// The order is: the camera delegate, then the widgets, then the callbacks. Device and sleep/wake
// events are hooked up only once the controls they update exist, and the first scan is deferred by
// a timer instead of running inline.
void MainWindowController::setupProgrammaticWindow()
{
    if (camera)
        camera->setDelegate(this);
    buildUI();
    configureCallbacks();

    // The handlers and the scan callback check this QPointer, so a callback that arrives after the
    // controller is destroyed does nothing.
    QPointer<MainWindowController> self(this);
    if (env_.deviceMonitor) {
        env_.deviceMonitor->start(DeviceMonitor::Handlers{[self](const CameraDevice &device) {
                                                              if (self)
                                                                  self->captureDeviceWasConnected(&device);
                                                          },
                                                          [self](const CameraDevice &device) {
                                                              if (self)
                                                                  self->captureDeviceWasDisconnected(device);
                                                          }});
    }
    if (env_.sleepWake) {
        connect(env_.sleepWake.get(), &SleepWakeMonitor::willSleep, this,
                &MainWindowController::workspaceWillSleep);
        connect(env_.sleepWake.get(), &SleepWakeMonitor::didWake, this,
                &MainWindowController::workspaceDidWake);
    }

    installMainMenu();
    applyShortcutTooltips();
    installKeyboardShortcutMonitor();
    // The factor is clamped to at least 1.0; a zoomFactor of 0.5, for example, is pushed as 1.0.
    pushViewOptions(std::max(zoomFactor, 1.0));

    initialScanWorkItem->start(firstDeviceScanDelay, false, [self] {
        if (self)
            self->refreshDevicesAndStart();
    });
}

void MainWindowController::buildUI()
{
    // With autoFillBackground set, the palette's Window colour is painted behind every child
    // widget.
    window_->setAutoFillBackground(true);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, windowBackground);
    window_->setPalette(palette);

    // Controls that exist with the controller.
    languagePopup = new QComboBox;
    zoomSlider = new QSlider(Qt::Horizontal);
    zoomSlider->setRange(zoomSliderMinimum, zoomSliderMaximum);
    zoomSlider->setTracking(true);
    zoomSlider->setTickPosition(QSlider::NoTicks);
    // A page step of 1 makes PageUp, PageDown and clicks on the groove move the slider by a single
    // value.
    zoomSlider->setPageStep(1);
    mirrorSwitch = new ToggleSwitch;
    rotationSegmented = new SegmentedControl(
        {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    recordButton = new QPushButton(QStringLiteral("Record"));
    photoFormatSegmented = new SegmentedControl({QStringLiteral("JPG"), QStringLiteral("PNG")});
    videoFormatSegmented = new SegmentedControl({QStringLiteral("MOV"), QStringLiteral("MP4")});
    mirrorCheckboxTitleLabel = new QLabel(QStringLiteral("Horizontal Mirror"));
    recIndicatorLabel = new QLabel(QStringLiteral("\u25CF REC"));

    // The margins are 12 left, top and bottom and 2 right. The preview has stretch 1 and the
    // control column 0, so extra window size goes only to the preview. previewContainer is read
    // after buildPreview(window_) has run.
    auto *content = new QHBoxLayout(window_);
    content->setContentsMargins(12, 12, 2, 12);
    content->setSpacing(12);
    buildPreview(window_);
    content->addWidget(previewContainer, 1);
    content->addWidget(buildControlColumn(window_), 0);

    // Texts through the lookup.
    const auto localizeStatic = [](QLabel *label, const QString &suffix = QString()) {
        const QString en = label->property("englishText").toString();
        label->setText(localizedUiText(en) + suffix);
    };
    for (QLabel *label : {languageRowLabel, cameraSectionLabel, captureSectionLabel, imageZoomSectionLabel,
                          viewSectionLabel, statusSectionLabel, rotationLabel})
        localizeStatic(label);
    localizeStatic(deviceRowLabel, QStringLiteral(":"));
    localizeStatic(resolutionRowLabel, QStringLiteral(":"));
    // Buttons use their current text as the lookup key, unlike labels, which keep the English text
    // in a property.
    for (QPushButton *button : {refreshButton, snapButton, recordButton, openFolderButton, chooseFolderButton,
                                fullscreenButton, originalViewButton})
        button->setText(localizedUiText(button->text()));
    mirrorCheckboxTitleLabel->setText(localizedUiText(QStringLiteral("Horizontal Mirror")));

    // Initial selections.
    const QString savedLanguage = window_settings::savedLanguageCode();
    const QString selectedCode = savedLanguage.isEmpty() ? QStringLiteral("system") : savedLanguage;
    int languageIndex = 0;
    for (std::size_t i = 0; i < languageOptions.size(); ++i) {
        languagePopup->addItem(displayLanguageOptionTitle(languageOptions[i]), languageOptions[i].codeText());
        if (languageOptions[i].codeText() == selectedCode)
            languageIndex = static_cast<int>(i);
    }
    languagePopup->setCurrentIndex(languageIndex);
    updateResolutionPopup(currentResolution);
    refreshPhotoFormatSelection();
    updateVideoFormatSelection();
    mirrorSwitch->setChecked(horizontalMirror);
    // 90 maps to 1, 180 to 2 and 270 to 3. Any other value, including 0, maps to segment 0.
    const int rotationIndex = rotationDegrees == 90    ? 1
                              : rotationDegrees == 180 ? 2
                              : rotationDegrees == 270 ? 3
                                                       : 0;
    rotationSegmented->setSelectedSegment(rotationIndex);
    // Zoom always starts at slider value 0, whatever it was before. The animation target equals
    // the current factor, so no zoom animation is pending.
    zoomSlider->setValue(0);
    zoomFactor = zoomFactorForSliderValue(zoomSlider->value());
    zoomAnimationTargetFactor = zoomFactor;

    // Actions.
    connect(languagePopup, &QComboBox::activated, this, &MainWindowController::languageChanged);
    connect(refreshButton, &QPushButton::clicked, this, &MainWindowController::refreshClicked);
    connect(resolutionPopup, &QComboBox::activated, this, &MainWindowController::resolutionChanged);
    connect(snapButton, &QPushButton::clicked, this, &MainWindowController::snapClicked);
    connect(recordButton, &QPushButton::clicked, this, &MainWindowController::recordClicked);
    connect(photoFormatSegmented, &SegmentedControl::selectionChanged, this,
            &MainWindowController::photoFormatChanged);
    connect(videoFormatSegmented, &SegmentedControl::selectionChanged, this,
            &MainWindowController::videoFormatChanged);
    connect(openFolderButton, &QPushButton::clicked, this, &MainWindowController::openFolderClicked);
    connect(chooseFolderButton, &QPushButton::clicked, this, &MainWindowController::chooseFolderClicked);
    connect(fullscreenButton, &QPushButton::clicked, this, &MainWindowController::fullscreenClicked);
    connect(zoomOutButton, &QPushButton::clicked, this, &MainWindowController::zoomOutClicked);
    connect(zoomInButton, &QPushButton::clicked, this, &MainWindowController::zoomInClicked);
    connect(originalViewButton, &QPushButton::clicked, this, &MainWindowController::resetZoomClicked);
    // applyingSliderValue is set while code moves the slider itself, so programmatic moves do not
    // loop back into zoomSliderChanged.
    connect(zoomSlider, &QSlider::valueChanged, this, [this] {
        if (!applyingSliderValue)
            zoomSliderChanged();
    });
    // QAbstractButton::clicked fires on user interaction, not on setChecked, so the restore above
    // does not trigger mirrorChanged.
    connect(mirrorSwitch, &QAbstractButton::clicked, this, &MainWindowController::mirrorChanged);
    connect(rotationSegmented, &SegmentedControl::selectionChanged, this,
            &MainWindowController::rotationChanged);

    updateCaptureRowWidthsForLanguage();
    setSteadyStatus(QStringLiteral("就绪"), QStringLiteral("Ready"));
}

void MainWindowController::applyShortcutTooltips()
{
    // The prefix is localised, but the key names after it are fixed literals in every language.
    const QString prefix =
        localized(QStringLiteral("快捷键"), QStringLiteral("Shortcut")) + QStringLiteral(": ");
    snapButton->setToolTip(prefix + QStringLiteral("Space"));
    recordButton->setToolTip(prefix + QStringLiteral("Ctrl + R"));
    fullscreenButton->setToolTip(prefix + QStringLiteral("Ctrl + F"));
    zoomInButton->setToolTip(prefix + QStringLiteral("+"));
    zoomOutButton->setToolTip(prefix + QStringLiteral("-"));
    originalViewButton->setToolTip(prefix + QStringLiteral("0"));
}

void MainWindowController::updateCaptureRowWidthsForLanguage()
{
    // The four capture controls all get the same fixed width, halfRowWidth.
    for (QWidget *control : std::initializer_list<QWidget *>{snapButton, recordButton, photoFormatSegmented,
                                                             videoFormatSegmented})
        control->setFixedWidth(halfRowWidth);
}

// Event sources are cut off first, so no device or wake callback arrives mid-shutdown. Then every
// timer is stopped, then the recording, and the camera comes last.
void MainWindowController::teardown()
{
    if (env_.deviceMonitor)
        env_.deviceMonitor->stop();
    if (env_.sleepWake)
        disconnect(env_.sleepWake.get(), nullptr, this, nullptr);
    initialScanWorkItem->stop();
    autoReconnectWorkItem->stop();
    buttonRestartWorkItem->stop();
    zoomAnimationTimer->stop();
    recordingTimer->stop();
    statusResetWorkItem->stop();
    previewActionResetWorkItem->stop();
    previewToastRestartWorkItem->stop();
    sleepDelayReleaseWorkItem->stop();
    closeDiagnosticReportWindow();
    // This is captured before stopRecording changes isRecording. It also counts a stop already
    // under way and a recording the camera reports on its own.
    const bool recordingWasActive = isRecording || isStoppingRecording || (camera && camera->isRecording());
    if (isRecording)
        stopRecording();
    stopPhysicalButtonHelper();
    acceptsCameraFrames = false;
    if (camera) {
        camera->stop();
        camera->setDelegate(nullptr);
        // The controller's queued jobs hold it weakly: released now, the job that finishes the
        // movie file would find it gone. Quitting must not lose a recording, so wait for it.
        if (recordingWasActive) {
            // When the controller was not itself recording but the camera still was, or a stop was
            // in progress, the camera is told to stop. finishPendingWork then blocks until the
            // file's work is done.
            if (!isRecording)
                camera->stopRecording();
            camera->finishPendingWork();
        }
    }
}

} // namespace tarnel
