#pragma once
// The window's side of the microscope's physical buttons. It decides when the button helper
// runs and for which USB identity, turns its events into the window's zoom steps and snapshots,
// and its status texts into messages, a retry, and the button state for the diagnostic report.
//
// When: a camera (re)start stops the helper first (cameraWillStart). A microscope with its own
// USB identity gets the helper at once; the 0x1B3F:0x2002 microscope, and a microscope without
// an identity, get it on the first frame or 1.2 s later, whichever comes first. Cameras scoring
// below the microscope threshold never get one. Unplugging and sleep stop it
// (stopPhysicalButtonHelper). Without a helper client (the simulated microscope of --demo has no
// USB device behind it) nothing is ever started.
//
// Thread: UI thread only. The client calls back there; the delayed start is a UiTimer.

#include "app/buttons/button_helper_client.h"
#include "app/buttons/physical_button_actions.h"
#include "app/core/ui_scheduler.h"

#include <QObject>
#include <QString>
#include <memory>

namespace tarnel
{

class PhysicalButtonController : public QObject
{
    Q_OBJECT
  public:
    static constexpr double firstFrameStartDelay = 1.2; // seconds
    static constexpr double deviceBusyRetryDelay = 1.8; // seconds

    // A null client: no helper is ever started (the simulated microscope).
    PhysicalButtonController(PhysicalButtonActions &actions, UiScheduler &scheduler,
                             std::unique_ptr<ButtonHelperClient> client, QObject *parent = nullptr);
    ~PhysicalButtonController() override;

    // The connection flow: before the selected camera (re)starts.
    void cameraWillStart(const CameraDevice *device);
    // After every frame the window shows: only the first after a camera start can start it.
    void startPhysicalButtonHelperAfterFirstFrameIfNeeded();
    // Camera restart, unplugging, sleep, teardown: cancel a pending start and stop the helper.
    void stopPhysicalButtonHelper();

    // Starts the helper for the device when it counts as the microscope; the reason is only
    // for the trace.
    void startPhysicalButtonHelperNow(const CameraDevice *device, const QString &reason);
    void schedulePhysicalButtonRestart(double delay);

    // Plain English, never translated; the report shows it under "Physical Buttons".
    const QString &physicalButtonStatusText() const { return physicalButtonStatusText_; }
    bool hasPendingStart() const { return pendingPhysicalButtonStartAfterFirstFrame; }

  private:
    void configureCallbacks();
    void handleEvent(const QString &name);
    void handleStatus(const QString &text);

    PhysicalButtonActions &actions_;
    std::unique_ptr<ButtonHelperClient> buttons;
    std::unique_ptr<UiTimer> buttonRestartTimer;
    bool pendingPhysicalButtonStartAfterFirstFrame = false;
    QString physicalButtonStatusText_;
};

} // namespace tarnel
