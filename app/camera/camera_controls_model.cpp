/*
 * Keeps a UI-thread copy of the session's controls and turns the user's edits into session
 * requests. The constructor installs a listener whose callbacks run on the session queue and post
 * their work to the application object. Each posted job runs only while context_ still exists, so
 * news that arrives after the model is gone is dropped. setValue shows the fitted value at once
 * and hands it to the coalescer, which later calls requestSet. receive replaces the list from each
 * snapshot but keeps any value the coalescer still holds.
 */
#include "app/camera/camera_controls_model.h"

#include "app/camera/camera_control_catalog.h"
#include "app/core/thread_checks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>

namespace tarnel
{

CameraControlsModel::CameraControlsModel(std::shared_ptr<CameraControlsSession> session,
                                         UiScheduler &scheduler)
    : session_(std::move(session)), context_(std::make_unique<QObject>()),
      coalescer_(scheduler, context_.get(), [this](std::uint32_t id, std::int64_t value) {
          // When the model was built with a null session, the coalesced value is simply dropped.
          if (session_)
              session_->requestSet(id, value);
      })
{
    TARNEL_ASSERT_UI_THREAD();
    if (!session_)
        return;
    // Posted to the application object, which outlives every model; the model's context is
    // checked on the UI thread, where it is destroyed.
    QPointer<QObject> context = context_.get();
    // When no application object exists, the job is dropped without running.
    const auto onUiThread = [context](std::function<void()> job) {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [context, job = std::move(job)] {
                    // The QPointer becomes null once context_ dies with the model, so a job that
                    // captured this never runs against a destroyed model.
                    if (context)
                        job();
                },
                Qt::QueuedConnection);
    };
    CameraControlsListener listener;
    listener.controlsChanged = [this, onUiThread](const CameraControlsSnapshot &snapshot) {
        onUiThread([this, snapshot] { receive(snapshot); });
    };
    listener.refused = [this, onUiThread](const CameraControlRefusal &refusal) {
        onUiThread([this, refusal] {
            if (refused)
                refused(refusal);
        });
    };
    session_->setListener(std::move(listener));
}

CameraControlsModel::~CameraControlsModel()
{
    TARNEL_ASSERT_UI_THREAD();
    // Any value still waiting is sent before the listener is cleared, so an unfinished drag is not
    // lost.
    coalescer_.flush();
    if (session_)
        session_->setListener({});
}

const CameraControlInfo *CameraControlsModel::control(std::uint32_t id) const
{
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [id](const auto &control) { return control.id == id; });
    return found == controls_.end() ? nullptr : &*found;
}

void CameraControlsModel::setValue(std::uint32_t id, std::int64_t value)
{
    TARNEL_ASSERT_UI_THREAD();
    auto found = std::find_if(controls_.begin(), controls_.end(),
                              [id](const auto &control) { return control.id == id; });
    // Unknown ids and controls presented as disabled are ignored, and nothing is queued for them.
    if (found == controls_.end() || !presentCameraControl(*found).enabled)
        return;
    // The shown value is the fitted one, so the control snaps to exactly what will be sent.
    found->value = fitCameraControlValue(*found, value);
    coalescer_.request(id, found->value);
}

void CameraControlsModel::finishEditing()
{
    TARNEL_ASSERT_UI_THREAD();
    coalescer_.flush();
}

void CameraControlsModel::resetToDefaults()
{
    TARNEL_ASSERT_UI_THREAD();
    // A value still waiting would otherwise be sent after the reset request and overwrite the
    // default.
    coalescer_.discard();
    if (session_)
        session_->requestResetToDefaults();
}

void CameraControlsModel::receive(const CameraControlsSnapshot &snapshot)
{
    TARNEL_ASSERT_UI_THREAD();
    hasCamera_ = snapshot.hasCamera;
    controls_ = visibleCameraControls(snapshot.controls);
    // Without a camera, a waiting value has nowhere to go, so it is dropped instead of being sent
    // later.
    if (!hasCamera_)
        coalescer_.discard();
    // A value still waiting to go out is newer than what the device reported.
    for (auto &control : controls_) {
        if (const auto waiting = coalescer_.pending(control.id))
            control.value = *waiting;
    }
    if (controlsChanged)
        controlsChanged();
}

} // namespace tarnel
