/*
 * Turns camera starts, first frames, timer expiries and helper reports into starts and stops of
 * the button helper. cameraWillStart either starts the helper at once or arms two paths, the
 * pending first-frame flag and the restart timer; whichever fires first clears what the other
 * needs. Events go straight to the window's actions, while status texts update
 * physicalButtonStatusText_ and may schedule a retry or show a message.
 */
#include "app/buttons/physical_button_controller.h"

#include "app/camera/microscope_identification.h"
#include "app/core/localization.h"
#include "app/core/thread_checks.h"

#include <QLoggingCategory>
#include <QPointer>
#include <array>

namespace tarnel
{
namespace
{

// Silent unless enabled (QT_LOGGING_RULES="tarnel.buttons.info=true"): the real-kernel checks
// read the helper's starts, events and status texts from it.
Q_LOGGING_CATEGORY(lcButtons, "tarnel.buttons", QtWarningMsg)

constexpr double buttonMessageSeconds = 2.0;

// The tool could not open the device because another program holds it, the platform refused,
// or the device is not (yet) there: worth another try shortly.
constexpr std::array retryCodes{"0xe00002c5", "0xe00002c7", "0xe00002f0"};

// Both the open-failure phrase and one of the codes must appear somewhere in the text; the phrase
// alone is not retried.
bool isRetryableOpenFailure(const QString &text)
{
    if (!text.contains(QLatin1String("Cannot open USB device")))
        return false;
    for (const char *code : retryCodes) {
        if (text.contains(QLatin1String(code)))
            return true;
    }
    return false;
}

} // namespace

PhysicalButtonController::PhysicalButtonController(PhysicalButtonActions &actions, UiScheduler &scheduler,
                                                   std::unique_ptr<ButtonHelperClient> client,
                                                   QObject *parent)
    : QObject(parent), actions_(actions), buttons(std::move(client)),
      buttonRestartTimer(scheduler.createTimer(this)),
      physicalButtonStatusText_(buttons
                                    ? QStringLiteral("Unknown")
                                    : QStringLiteral("Not used: the simulated microscope has no USB buttons"))
{
    configureCallbacks();
}

PhysicalButtonController::~PhysicalButtonController()
{
    // Callbacks are cleared before stop(), so whatever the client reports while its child stops is
    // no longer routed into a controller being destroyed.
    buttonRestartTimer->stop();
    if (buttons) {
        buttons->onEvent = nullptr;
        buttons->onStatus = nullptr;
        buttons->stop();
    }
}

void PhysicalButtonController::configureCallbacks()
{
    if (!buttons)
        return;
    QPointer<PhysicalButtonController> self(this);
    buttons->onEvent = [self](const QString &name) {
        if (self)
            self->handleEvent(name);
    };
    buttons->onStatus = [self](const QString &text) {
        if (self)
            self->handleStatus(text);
    };
}

void PhysicalButtonController::cameraWillStart(const CameraDevice *device)
{
    stopPhysicalButtonHelper();
    if (!shouldEnablePhysicalButtons(device))
        return;
    const std::optional<USBCameraIdentity> identity = usbCameraIdentity(device);
    if (identity && !identity->isOriginalGeneralplus()) {
        startPhysicalButtonHelperNow(device, QStringLiteral("microscope with its own USB identity"));
        return;
    }
    // The expected microscope answers USB requests reliably only once it streams.
    pendingPhysicalButtonStartAfterFirstFrame = true;
    // The timer is the fallback for a stream whose first frame is late;
    // startPhysicalButtonHelperAfterFirstFrameIfNeeded stops it when the frame comes first.
    schedulePhysicalButtonRestart(firstFrameStartDelay);
}

void PhysicalButtonController::stopPhysicalButtonHelper()
{
    buttonRestartTimer->stop();
    // Clearing the flag as well as the timer means neither a late frame nor a late expiry can
    // start the helper after a stop.
    pendingPhysicalButtonStartAfterFirstFrame = false;
    if (buttons)
        buttons->stop();
}

void PhysicalButtonController::startPhysicalButtonHelperNow(const CameraDevice *device, const QString &reason)
{
    // Checked again because the delayed paths call this with whatever device is selected by then.
    if (!buttons || !shouldEnablePhysicalButtons(device))
        return;
    const std::optional<USBCameraIdentity> identity = usbCameraIdentity(device);
    if (identity) {
        // The text is set before start() because the client may report a failure synchronously,
        // such as a missing tool, and handleStatus then replaces this text with that report.
        physicalButtonStatusText_ = QStringLiteral("Starting USB buttons for ") + identity->displayName();
        qCInfo(lcButtons).noquote() << "start" << identity->displayName() << "(" + reason + ")";
        buttons->start(identity->vidArgument(), identity->pidArgument(), identity->locationArgument(), true,
                       false);
    } else {
        physicalButtonStatusText_ = QStringLiteral("Starting USB buttons for default microscope");
        qCInfo(lcButtons).noquote() << "start default microscope (" + reason + ")";
        // Without an identity, the default microscope's vendor and product ids are used and no
        // location is passed; both branches ask for photo events and no debug output.
        buttons->start(QStringLiteral("0x1b3f"), QStringLiteral("0x2002"), std::nullopt, true, false);
    }
}

void PhysicalButtonController::schedulePhysicalButtonRestart(double delay)
{
    QPointer<PhysicalButtonController> self(this);
    // The device is read when the timer fires, not captured now, so a selection change in between
    // is honoured.
    buttonRestartTimer->start(delay, false, [self] {
        if (!self)
            return;
        // Runs whatever the pending flag says: a retry after a busy device has none.
        self->pendingPhysicalButtonStartAfterFirstFrame = false;
        const CameraDevice *device = self->actions_.selectedCameraDevice();
        if (shouldEnablePhysicalButtons(device))
            self->startPhysicalButtonHelperNow(device, QStringLiteral("delayed start"));
    });
}

void PhysicalButtonController::startPhysicalButtonHelperAfterFirstFrameIfNeeded()
{
    if (!pendingPhysicalButtonStartAfterFirstFrame)
        return;
    pendingPhysicalButtonStartAfterFirstFrame = false;
    const CameraDevice *device = actions_.selectedCameraDevice();
    if (!shouldEnablePhysicalButtons(device))
        return;
    buttonRestartTimer->stop();
    // The fallback timer is stopped so that it does not restart the helper after this start.
    startPhysicalButtonHelperNow(device, QStringLiteral("first frame"));
}

void PhysicalButtonController::handleEvent(const QString &name)
{
    TARNEL_ASSERT_UI_THREAD();
    qCInfo(lcButtons).noquote() << "event" << name;
    // One event is one step or one snapshot: the tool already spaces its events.
    if (name == QLatin1String("ZOOM_IN"))
        actions_.increaseZoom();
    else if (name == QLatin1String("ZOOM_OUT"))
        actions_.decreaseZoom();
    else if (name == QLatin1String("PHOTO"))
        actions_.takeSnapshot();
}

void PhysicalButtonController::handleStatus(const QString &text)
{
    TARNEL_ASSERT_UI_THREAD();
    qCInfo(lcButtons).noquote() << "status" << text;
    // The raw text is stored first; the matches below replace it with a short summary, and any
    // other text stays as the button state.
    physicalButtonStatusText_ = text;
    if (isRetryableOpenFailure(text)) {
        // A retry shows no message; the next start() replaces whatever child is running.
        schedulePhysicalButtonRestart(deviceBusyRetryDelay);
        return;
    }
    // The helper reports its own life events in the current language, so the started text is built
    // by the same localized call and compared exactly.
    const QString started = localized(QStringLiteral("USB 实体按键监听已启动。"),
                                      QStringLiteral("USB physical button listener started."));
    const QString exited = localized(QStringLiteral("USB 按键 helper 已退出，代码："),
                                     QStringLiteral("USB button helper exited with code: "));
    if (text == started) {
        physicalButtonStatusText_ = QStringLiteral("USB buttons ready");
        actions_.showTransientStatus(QStringLiteral("USB 按键已就绪"), QStringLiteral("USB buttons ready"),
                                     buttonMessageSeconds);
    } else if (text.contains(QLatin1String("USB button helper exited with code")) || text.contains(exited)) {
        // Exit texts are matched both in English and by the localized prefix, so the exit code
        // after the prefix does not matter.
        physicalButtonStatusText_ = QStringLiteral("USB buttons disconnected");
        actions_.showTransientStatus(QStringLiteral("USB 按键已断开"),
                                     QStringLiteral("USB buttons disconnected"), buttonMessageSeconds);
    } else if (text.startsWith(QLatin1String("ERROR"))) {
        // An ERROR line from the tool stays on the status line rather than fading after two
        // seconds.
        physicalButtonStatusText_ = QStringLiteral("USB buttons disconnected");
        actions_.setSteadyStatus(QStringLiteral("USB 按键已断开"),
                                 QStringLiteral("USB buttons disconnected"));
    }
}

} // namespace tarnel
