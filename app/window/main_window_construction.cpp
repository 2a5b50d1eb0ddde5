// Building the main window: fields, set-up order, the controls and their layout, and teardown.

#include "app/window/main_window_controller.h"

#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/window/preview_container.h"
#include "app/window/preview_image_view.h"
#include "app/window/preview_toast_icon_badge_view.h"
#include "app/window/segmented_control.h"
#include "app/window/symbol_icons.h"
#include "app/window/tarnel_theme.h"
#include "app/window/toggle_switch.h"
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

namespace tarnel {
namespace {

using namespace TarnelTheme;

constexpr int windowWidth = 1260;
constexpr int windowHeight = 780;
constexpr int minimumWindowWidth = 1060;
constexpr int minimumWindowHeight = 680;
constexpr int controlColumnWidth = 316;
constexpr int cardWidth = 310;
constexpr int cardContentWidth = 290;
constexpr int halfRowWidth = 141;
constexpr int controlHeight = 22;
constexpr double firstDeviceScanDelay = 0.4;

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
    return label;
}

// Makes a label and its box toggle the mirror switch when clicked.
class ClickForwarder : public QObject {
public:
    ClickForwarder(QObject *parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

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

void styleOverlayLabel(QLabel *label, int fontSize, QFont::Weight weight, const QColor &textColor,
                       double backgroundAlpha)
{
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(systemFont(fontSize, weight));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(0, 0, 0, %2);"
                                        " border-radius: 9px; padding: 12px 18px; }")
                             .arg(cssColor(textColor), QString::number(backgroundAlpha, 'f', 2)));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
}

}  // namespace

MainWindowController::MainWindowController(MainWindowEnvironment environment, QObject *parent)
    : QObject(parent), env_(std::move(environment)), camera(env_.camera)
{
    if (!env_.scheduler)
        env_.scheduler = createQtUiScheduler();
    UiScheduler &scheduler = *env_.scheduler;
    buttonRestartWorkItem = scheduler.createTimer(this);
    autoReconnectWorkItem = scheduler.createTimer(this);
    previewActionResetWorkItem = scheduler.createTimer(this);
    previewToastRestartWorkItem = scheduler.createTimer(this);
    statusResetWorkItem = scheduler.createTimer(this);
    zoomAnimationTimer = scheduler.createTimer(this);
    recordingTimer = scheduler.createTimer(this);
    sleepDelayReleaseWorkItem = scheduler.createTimer(this);
    initialScanWorkItem = scheduler.createTimer(this);

    steadyStatusChinese = QStringLiteral("就绪");
    steadyStatusEnglish = QStringLiteral("Ready");
    previewBlackTitleChinese = QStringLiteral("相机已断开");
    previewBlackTitleEnglish = QStringLiteral("Camera disconnected");
    previewBlackSubtitleChinese = QStringLiteral("重新连接显微镜后，实时预览将自动恢复");
    previewBlackSubtitleEnglish =
        QStringLiteral("Live preview will resume automatically after reconnecting the microscope");
    previewActionBarBorderColor = successGreen;
    previewActionBarBorderColor.setAlphaF(0.58f);

    const std::optional<CameraResolution> saved = savedResolution();
    currentResolution = saved.value_or(CameraResolution{1920, 1080, 30});
    hasUserSelectedResolution = saved.has_value();
    availableResolutions.assign(commonResolutions.begin(), commonResolutions.end());
    horizontalMirror = savedHorizontalMirror();
    rotationDegrees = savedRotationDegrees();
    outputURL = safeOutputURLFromSavedOrDefault();

    window_ = new QWidget(nullptr, Qt::Window);
    window_->setWindowTitle(QStringLiteral("TARNEL"));
    window_->setMinimumSize(minimumWindowWidth, minimumWindowHeight);
    window_->resize(windowWidth, windowHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), QSize(windowWidth, windowHeight));
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    setupProgrammaticWindow();
}

MainWindowController::~MainWindowController()
{
    teardown();
    delete window_;
}

void MainWindowController::showWindow()
{
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MainWindowController::setupProgrammaticWindow()
{
    if (camera)
        camera->setDelegate(this);
    buildUI();
    configureCallbacks();

    QPointer<MainWindowController> self(this);
    if (env_.deviceMonitor) {
        env_.deviceMonitor->start(DeviceMonitor::Handlers{
            [self](const CameraDevice &device) {
                if (self)
                    self->captureDeviceWasConnected(&device);
            },
            [self](const CameraDevice &device) {
                if (self)
                    self->captureDeviceWasDisconnected(device);
            }});
    }
    if (env_.sleepWake) {
        connect(env_.sleepWake.get(), &SleepWakeMonitor::willSleep, this, &MainWindowController::workspaceWillSleep);
        connect(env_.sleepWake.get(), &SleepWakeMonitor::didWake, this, &MainWindowController::workspaceDidWake);
    }

    installMainMenu();
    applyShortcutTooltips();
    installKeyboardShortcutMonitor();
    pushViewOptions(std::max(zoomFactor, 1.0));

    initialScanWorkItem->start(firstDeviceScanDelay, false, [self] {
        if (self)
            self->refreshDevicesAndStart();
    });
}

QFrame *MainWindowController::card(const QString &titleEn, QLabel *&titleRef)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("card"));
    box->setFixedWidth(cardWidth);
    box->setStyleSheet(QStringLiteral("QFrame#card { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(cssColor(cardBackground), cssColor(border)));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(7);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    titleRef = makeLabel(titleEn, systemFont(13, QFont::Bold), primaryText, box);
    titleRef->setProperty("englishText", titleEn);
    layout->addWidget(titleRef);
    return box;
}

QWidget *MainWindowController::row(QLabel *&labelRef, const QString &textEn, QWidget *control)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    labelRef = makeLabel(textEn + QLatin1Char(':'), systemFont(12), secondaryText, line);
    labelRef->setProperty("englishText", textEn);
    labelRef->setFixedWidth(78);
    control->setFixedWidth(204);
    layout->addWidget(labelRef, 0, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addStretch();
    return line;
}

void MainWindowController::stylePrimaryButton(QPushButton *button)
{
    button->setFont(systemFont(12, QFont::Medium));
    button->setFixedHeight(controlHeight);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 7px;"
                       " padding: 0px 8px; }"
                       "QPushButton:hover { background: %4; } QPushButton:pressed { background: %5; }"
                       "QPushButton:disabled { color: %6; background: %7; }")
            .arg(cssColor(blueButton), cssColor(primaryText), cssColor(blue), cssColor(blue),
                 cssColor(vsColor(0x1D4ED8)), cssColor(mutedText), cssColor(buttonBackground)));
}

void MainWindowController::styleSecondaryButton(QPushButton *button)
{
    button->setFont(systemFont(12));
    button->setFixedHeight(controlHeight);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                       " padding: 0px 8px; }"
                       "QPushButton:hover { background: %4; } QPushButton:pressed { background: %5; }"
                       "QPushButton:disabled { color: %6; }")
            .arg(cssColor(buttonBackground), cssColor(bodyText), cssColor(buttonBorder),
                 cssColor(cardHoverBackground), cssColor(separator), cssColor(mutedText)));
}

void MainWindowController::buildPreview(QWidget *parent)
{
    previewContainer = new PreviewContainer(parent);
    previewContainer->setObjectName(QStringLiteral("previewContainer"));
    previewContainer->setMinimumSize(760, 460);
    previewContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    previewContainer->setStyleSheet(
        QStringLiteral("QFrame#previewContainer { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(cssColor(previewBackground), cssColor(border)));

    preview = new PreviewImageView(previewContainer);
    QPointer<MainWindowController> self(this);
    preview->onDoubleClick = [self] {
        if (self)
            self->enterFullscreenPreview();
    };

    previewDisconnectedLabel = new QLabel(previewContainer);
    styleOverlayLabel(previewDisconnectedLabel, 22, QFont::DemiBold, Qt::white, 0.18);
    previewDisconnectedLabel->setWordWrap(true);

    previewActionLabel = new QLabel(previewContainer);
    styleOverlayLabel(previewActionLabel, 13, QFont::DemiBold, primaryText, 0.62);

    previewRecordingLabel = new QLabel(previewContainer);
    styleOverlayLabel(previewRecordingLabel, 13, QFont::Bold, recordRed, 0.62);

    // The toast bar: badge and one line of text on a near-black rounded bar.
    previewActionBar = new QFrame(previewContainer);
    previewActionBar->setObjectName(QStringLiteral("actionBar"));
    previewActionBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *barLayout = new QHBoxLayout(previewActionBar);
    barLayout->setContentsMargins(12, 8, 14, 8);
    barLayout->setSpacing(8);
    previewActionIconBadge = new PreviewToastIconBadgeView(previewActionBar);
    previewActionMessageLabel = new QLabel(previewActionBar);
    previewActionMessageLabel->setFont(systemFont(13, QFont::DemiBold));
    previewActionMessageLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(primaryText)));
    previewActionMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    previewActionMessageLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    barLayout->addWidget(previewActionIconBadge, 0, Qt::AlignVCenter);
    barLayout->addWidget(previewActionMessageLabel, 1, Qt::AlignVCenter);
    previewActionBar->setGraphicsEffect(new QGraphicsOpacityEffect(previewActionBar));
    applyActionBarStyle();
    previewActionBar->hide();

    previewContainer->setContents(preview, previewDisconnectedLabel, previewActionBar, previewRecordingLabel);
}

void MainWindowController::applyActionBarStyle()
{
    previewActionBar->setStyleSheet(
        QStringLiteral("QFrame#actionBar { background: rgba(8, 8, 8, 0.88); border: 1px solid %1;"
                       " border-radius: 11px; }")
            .arg(cssColor(previewActionBarBorderColor)));
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(previewActionBar->graphicsEffect()))
        effect->setOpacity(previewActionBarAlpha);
}

QWidget *MainWindowController::buildControlColumn(QWidget *parent)
{
    auto *column = new QWidget;
    column->setFixedWidth(controlColumnWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    titleLabel = makeLabel(QStringLiteral("TARNEL"), systemFont(22, QFont::Bold), primaryText, column);
    stack->addWidget(titleLabel);

    auto popup = [](QComboBox *box) {
        box->setFixedHeight(controlHeight);
        box->setFont(systemFont(12));
        box->setStyleSheet(QStringLiteral("QComboBox { color: %1; }").arg(cssColor(bodyText)));
    };

    // Language
    {
        QFrame *box = card(QStringLiteral("Language"), languageRowLabel);
        popup(languagePopup);
        languagePopup->setFixedWidth(cardContentWidth);
        box->layout()->addWidget(languagePopup);
        stack->addWidget(box);
    }
    // Camera
    {
        QFrame *box = card(QStringLiteral("Camera"), cameraSectionLabel);
        devicePopup = new QComboBox;
        popup(devicePopup);
        resolutionPopup = new QComboBox;
        popup(resolutionPopup);
        refreshButton = new QPushButton(QStringLiteral("Refresh"));
        styleSecondaryButton(refreshButton);
        refreshButton->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), bodyText));
        refreshButton->setFixedWidth(cardContentWidth);
        box->layout()->addWidget(row(deviceRowLabel, QStringLiteral("Device"), devicePopup));
        box->layout()->addWidget(refreshButton);
        box->layout()->addWidget(row(resolutionRowLabel, QStringLiteral("Resolution"), resolutionPopup));
        stack->addWidget(box);
    }
    // Capture
    {
        QFrame *box = card(QStringLiteral("Capture"), captureSectionLabel);
        auto pair = [](QWidget *left, QWidget *right) {
            auto *line = new QWidget;
            line->setFixedWidth(cardContentWidth);
            auto *layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            layout->addWidget(left);
            layout->addWidget(right);
            return line;
        };
        snapButton = new QPushButton(QStringLiteral("Snap"));
        stylePrimaryButton(snapButton);
        snapButton->setIcon(symbolIcon(QStringLiteral("camera"), primaryText));
        stylePrimaryButton(recordButton);
        recordButton->setIcon(symbolIcon(QStringLiteral("record.circle"), primaryText));
        photoFormatSegmented->setFixedHeight(22);
        videoFormatSegmented->setFixedHeight(22);
        recIndicatorLabel->setFont(systemFont(13, QFont::Bold));
        recIndicatorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(recordRed)));
        recIndicatorLabel->hide();
        openFolderButton = new QPushButton(QStringLiteral("Open Folder"));
        styleSecondaryButton(openFolderButton);
        openFolderButton->setIcon(symbolIcon(QStringLiteral("folder"), bodyText));
        chooseFolderButton = new QPushButton(QStringLiteral("Choose Folder"));
        styleSecondaryButton(chooseFolderButton);
        chooseFolderButton->setIcon(symbolIcon(QStringLiteral("folder.badge.plus"), bodyText));
        openFolderButton->setFixedWidth(halfRowWidth);
        chooseFolderButton->setFixedWidth(halfRowWidth);
        fullscreenButton = new QPushButton(QStringLiteral("Preview Fullscreen"));
        styleSecondaryButton(fullscreenButton);
        fullscreenButton->setIcon(symbolIcon(QStringLiteral("arrow.up.left.and.arrow.down.right"), bodyText));
        fullscreenButton->setFixedWidth(cardContentWidth);
        box->layout()->addWidget(pair(snapButton, photoFormatSegmented));
        box->layout()->addWidget(pair(recordButton, videoFormatSegmented));
        box->layout()->addWidget(recIndicatorLabel);
        box->layout()->addWidget(pair(openFolderButton, chooseFolderButton));
        box->layout()->addWidget(fullscreenButton);
        stack->addWidget(box);
    }
    // Image Zoom
    {
        QFrame *box = card(QStringLiteral("Image Zoom"), imageZoomSectionLabel);
        zoomOutButton = new QPushButton(QStringLiteral("\u2212"));
        zoomInButton = new QPushButton(QStringLiteral("+"));
        for (QPushButton *button : {zoomOutButton, zoomInButton}) {
            styleSecondaryButton(button);
            button->setFixedWidth(44);
            button->setFont(systemFont(15));
        }
        zoomSlider->setFixedWidth(190);
        zoomSlider->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                           "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                           "QSlider::handle:horizontal { background: %3; width: 14px; height: 14px;"
                           " margin: -5px 0; border-radius: 7px; }")
                .arg(cssColor(buttonBorder), cssColor(blue), cssColor(primaryText)));
        auto *line = new QWidget;
        line->setFixedWidth(cardContentWidth);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(zoomOutButton);
        layout->addWidget(zoomSlider);
        layout->addWidget(zoomInButton);
        originalViewButton = new QPushButton(QStringLiteral("Original View"));
        styleSecondaryButton(originalViewButton);
        originalViewButton->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise"), bodyText));
        box->layout()->addWidget(line);
        box->layout()->addWidget(originalViewButton);
        stack->addWidget(box);
    }
    // View
    {
        QFrame *box = card(QStringLiteral("View"), viewSectionLabel);
        auto *mirrorBox = new QFrame;
        mirrorBox->setObjectName(QStringLiteral("mirrorBox"));
        mirrorBox->setFixedSize(cardContentWidth, 30);
        mirrorBox->setStyleSheet(
            QStringLiteral("QFrame#mirrorBox { background: #1F242D; border: 1px solid %1; border-radius: 8px; }")
                .arg(cssColor(border)));
        auto *mirrorLayout = new QHBoxLayout(mirrorBox);
        mirrorLayout->setContentsMargins(10, 0, 8, 0);
        mirrorCheckboxTitleLabel->setFont(systemFont(12));
        mirrorCheckboxTitleLabel->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(cssColor(bodyText)));
        mirrorLayout->addWidget(mirrorCheckboxTitleLabel);
        mirrorLayout->addStretch();
        mirrorLayout->addWidget(mirrorSwitch);
        auto *forwarder = new ClickForwarder(this, [this] { mirrorLabelClicked(); });
        mirrorCheckboxTitleLabel->installEventFilter(forwarder);
        mirrorBox->installEventFilter(forwarder);
        rotationLabel = makeLabel(QStringLiteral("Rotation"), systemFont(12), bodyText, box);
        rotationLabel->setProperty("englishText", QStringLiteral("Rotation"));
        rotationSegmented->setFixedSize(cardContentWidth, 26);
        box->layout()->addWidget(mirrorBox);
        box->layout()->addWidget(rotationLabel);
        box->layout()->addWidget(rotationSegmented);
        stack->addWidget(box);
    }
    // Status
    {
        QFrame *box = card(QStringLiteral("Status"), statusSectionLabel);
        statusLabel = makeLabel(QString(), systemFont(12), secondaryText, box);
        statusLabel->setWordWrap(true);
        statusLabel->setFixedWidth(cardContentWidth);
        statusLabel->setMaximumHeight(QFontMetrics(statusLabel->font()).lineSpacing() * 3 + 2);
        statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->layout()->addWidget(statusLabel);
        stack->addWidget(box);
    }
    stack->addStretch(1);

    // The column scrolls rather than being cut off when the window is short.
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(controlColumnWidth + 10);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 6px; margin: 0px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(cssColor(buttonBorder)));
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    scroll->setWidget(column);
    return scroll;
}

void MainWindowController::buildUI()
{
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
    zoomSlider->setPageStep(1);
    mirrorSwitch = new ToggleSwitch;
    rotationSegmented = new SegmentedControl({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                                              QStringLiteral("270°")});
    recordButton = new QPushButton(QStringLiteral("Record"));
    photoFormatSegmented = new SegmentedControl({QStringLiteral("JPG"), QStringLiteral("PNG")});
    videoFormatSegmented = new SegmentedControl({QStringLiteral("MOV"), QStringLiteral("MP4")});
    mirrorCheckboxTitleLabel = new QLabel(QStringLiteral("Horizontal Mirror"));
    recIndicatorLabel = new QLabel(QStringLiteral("\u25CF REC"));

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
    for (QPushButton *button : {refreshButton, snapButton, recordButton, openFolderButton, chooseFolderButton,
                                fullscreenButton, originalViewButton})
        button->setText(localizedUiText(button->text()));
    mirrorCheckboxTitleLabel->setText(
        localizedUiText(QStringLiteral("Horizontal Mirror")));

    // Initial selections.
    const QString savedLanguage = openUserDefaults()->value(QLatin1String(languageDefaultsKey)).toString();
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
    const int rotationIndex = rotationDegrees == 90 ? 1 : rotationDegrees == 180 ? 2 : rotationDegrees == 270 ? 3 : 0;
    rotationSegmented->setSelectedSegment(rotationIndex);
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
    connect(zoomSlider, &QSlider::valueChanged, this, [this] {
        if (!applyingSliderValue)
            zoomSliderChanged();
    });
    connect(mirrorSwitch, &QAbstractButton::clicked, this, &MainWindowController::mirrorChanged);
    connect(rotationSegmented, &SegmentedControl::selectionChanged, this, &MainWindowController::rotationChanged);

    updateCaptureRowWidthsForLanguage();
    setSteadyStatus(QStringLiteral("就绪"), QStringLiteral("Ready"));
}

void MainWindowController::applyShortcutTooltips()
{
    const QString prefix = localized(QStringLiteral("快捷键"), QStringLiteral("Shortcut")) + QStringLiteral(": ");
    snapButton->setToolTip(prefix + QStringLiteral("Space"));
    recordButton->setToolTip(prefix + QStringLiteral("Ctrl + R"));
    fullscreenButton->setToolTip(prefix + QStringLiteral("Ctrl + F"));
    zoomInButton->setToolTip(prefix + QStringLiteral("+"));
    zoomOutButton->setToolTip(prefix + QStringLiteral("-"));
    originalViewButton->setToolTip(prefix + QStringLiteral("0"));
}

void MainWindowController::updateCaptureRowWidthsForLanguage()
{
    for (QWidget *control : std::initializer_list<QWidget *>{snapButton, recordButton, photoFormatSegmented,
                                                             videoFormatSegmented})
        control->setFixedWidth(halfRowWidth);
}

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
    if (isRecording)
        stopRecording();
    stopPhysicalButtonHelper();
    if (camera) {
        camera->stop();
        camera->setDelegate(nullptr);
    }
}

}  // namespace tarnel
