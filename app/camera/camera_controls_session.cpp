/*
 * Owns the control device of the current camera and a copy of its control list, and only jobs on
 * the session queue change them. Requests from other threads and the device's change events become
 * posted jobs that hold a weak pointer, so they run in order and do nothing once the session is
 * destroyed. Every change of state ends in publish(), which stores the snapshot for snapshot() and
 * calls the listener outside the mutex. listenerMutex_ guards just the listener and the last
 * snapshot, the only state that other threads replace or read.
 */
#include "app/camera/camera_controls_session.h"

#include "app/camera/camera_control_catalog.h"
#include "app/camera/camera_control_store.h"
#include "app/core/thread_checks.h"

#include <algorithm>

namespace tarnel
{

std::shared_ptr<CameraControlsSession> CameraControlsSession::create(std::function<void(Job)> post,
                                                                     std::function<bool()> onSessionQueue)
{
    // Token is private, so create() is the only way to build a session. It also ensures a
    // shared_ptr owns the session, which weak_from_this() in every request relies on.
    return std::make_shared<CameraControlsSession>(Token{}, std::move(post), std::move(onSessionQueue));
}

CameraControlsSession::CameraControlsSession(Token, std::function<void(Job)> post,
                                             std::function<bool()> onSessionQueue)
    : post_(std::move(post)), onSessionQueue_(std::move(onSessionQueue))
{
}

CameraControlsSession::~CameraControlsSession()
{
    if (device_)
        device_->setChangeHandler({});
}

void CameraControlsSession::setListener(CameraControlsListener listener)
{
    {
        std::lock_guard lock(listenerMutex_);
        listener_ = std::move(listener);
    }
    // The report is posted rather than made here, because setListener may run on any thread and
    // publish() reads state that belongs to the queue.
    post(&CameraControlsSession::publish);
}

CameraControlsListener CameraControlsSession::listener() const
{
    std::lock_guard lock(listenerMutex_);
    return listener_;
}

void CameraControlsSession::post(void (CameraControlsSession::*job)())
{
    // This serves jobs that take no arguments. requestSet needs to carry values and requestRefresh
    // makes two calls, so both build their own lambdas.
    post_([weak = weak_from_this(), job] {
        if (auto self = weak.lock())
            ((*self).*job)();
    });
}

void CameraControlsSession::attach(std::unique_ptr<CameraControlDevice> device, std::string storeGroup)
{
    TARNEL_ASSERT_THREAD(onSessionQueue_());
    // The old device's handler is cleared first, so its late events are not posted against the new
    // list.
    if (device_)
        device_->setChangeHandler({});
    device_ = std::move(device);
    storeGroup_ = std::move(storeGroup);
    // When device is null, the list stays empty and the report shows no controls.
    controls_.clear();
    if (device_) {
        // The event thread only posts: every change is applied here, in order with the sets.
        device_->setChangeHandler([post = post_, weak = weak_from_this()](const CameraControlChange &change) {
            post([weak, change] {
                if (auto self = weak.lock())
                    self->applyChange(change);
            });
        });
        controls_ = device_->queryControls();
        // The restore plan is built against the list that was just queried, so it sees the
        // device's current ranges.
        applyStoredValues();
    }
    // This also runs for a null device, which reports hasCamera as false.
    publish();
}

void CameraControlsSession::detach()
{
    TARNEL_ASSERT_THREAD(onSessionQueue_());
    if (device_)
        device_->setChangeHandler({});
    device_.reset(); // waits for its event thread
    controls_.clear();
    storeGroup_.clear();
    publish();
}

void CameraControlsSession::requestSet(std::uint32_t id, std::int64_t value)
{
    post_([weak = weak_from_this(), id, value] {
        if (auto self = weak.lock())
            self->setOnQueue(id, value);
    });
}

void CameraControlsSession::requestResetToDefaults()
{
    post(&CameraControlsSession::resetOnQueue);
}

void CameraControlsSession::requestRefresh()
{
    post_([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->reread();
            self->publish();
        }
    });
}

void CameraControlsSession::applyStoredValues()
{
    // An empty plan means there is nothing to set and no reread is needed.
    const auto plan = planCameraControlRestore(controls_, storedCameraControls(storeGroup_));
    if (plan.empty())
        return;
    // A stored value the camera refuses now (a manual value while its automatic mode stays on)
    // is skipped and kept in the store for the next start.
    for (const auto &assignment : plan)
        device_->setControl(assignment.id, assignment.value);
    // A single reread after all the sets picks up the values and flags that those sets changed.
    reread();
}

void CameraControlsSession::setOnQueue(std::uint32_t id, std::int64_t value)
{
    TARNEL_ASSERT_THREAD(onSessionQueue_());
    if (!device_)
        return;
    const auto control =
        std::find_if(controls_.begin(), controls_.end(), [id](const auto &c) { return c.id == id; });
    if (control == controls_.end())
        return;
    // This is a copy because reread() moves a new vector into controls_, which invalidates the
    // iterator. The store and the refusal both use this copy.
    const CameraControlInfo wanted = *control;
    const std::int64_t fitted = fitCameraControlValue(wanted, value);
    const CameraControlSetResult result = device_->setControl(id, fitted);
    reread();
    if (result.ok()) {
        const auto now =
            std::find_if(controls_.begin(), controls_.end(), [id](const auto &c) { return c.id == id; });
        // The value stored is the one the device reports after the set, or the fitted value if the
        // control is missing from the new list. A refused value is never stored.
        rememberCameraControl(storeGroup_, wanted, now != controls_.end() ? now->value : fitted);
    }
    // Publishing before reporting the refusal means the listener's list already shows the device's
    // value again when the refusal arrives.
    publish();
    if (!result.ok()) {
        // The listener is copied under the mutex because another thread may replace it while this
        // runs.
        if (const auto &refused = listener().refused)
            refused({id, wanted.key, result.error, result.code});
    }
}

void CameraControlsSession::resetOnQueue()
{
    TARNEL_ASSERT_THREAD(onSessionQueue_());
    if (!device_)
        return;
    // The automatic modes first: back at their defaults they decide which manual controls
    // can still be set.
    std::vector<CameraControlInfo> order = controls_;
    // stable_partition keeps the device's order within both the automatic and the manual group.
    std::stable_partition(order.begin(), order.end(),
                          [](const auto &control) { return isAutomaticModeControl(control.key); });
    for (const auto &control : order) {
        // The check uses the values read before the loop. Any result of setControl is ignored.
        if (control.disabled || control.readOnly || control.value == control.defaultValue ||
            presentCameraControl(control).widget == CameraControlWidget::Hidden)
            continue;
        device_->setControl(control.id, control.defaultValue);
    }
    // Every control of this group is forgotten, so the next attach restores nothing for them.
    forgetCameraControls(storeGroup_, controls_);
    reread();
    publish();
}

void CameraControlsSession::applyChange(const CameraControlChange &change)
{
    TARNEL_ASSERT_THREAD(onSessionQueue_());
    const auto control =
        std::find_if(controls_.begin(), controls_.end(), [&](const auto &c) { return c.id == change.id; });
    // Events for an id that is not in the list, or events that arrive after detach, are ignored.
    if (!device_ || control == controls_.end())
        return;
    // Only these fields come from the event; any other field keeps its last queried value.
    control->value = change.value;
    control->minimum = change.minimum;
    control->maximum = change.maximum;
    control->step = change.step;
    control->defaultValue = change.defaultValue;
    control->inactive = change.inactive;
    control->readOnly = change.readOnly;
    control->disabled = change.disabled;
    publish();
}

void CameraControlsSession::reread()
{
    if (!device_)
        return;
    auto controls = device_->queryControls();
    // An empty answer leaves the previous list in place instead of emptying the window.
    if (!controls.empty())
        controls_ = std::move(controls);
}

void CameraControlsSession::publish()
{
    // The listener is called outside the lock, so it may call setListener() or snapshot() without
    // deadlocking.
    const CameraControlsSnapshot snapshot{device_ != nullptr, controls_};
    CameraControlsListener current;
    {
        std::lock_guard lock(listenerMutex_);
        lastReported_ = snapshot;
        current = listener_;
    }
    if (current.controlsChanged)
        current.controlsChanged(snapshot);
}

CameraControlsSnapshot CameraControlsSession::snapshot() const
{
    std::lock_guard lock(listenerMutex_);
    return lastReported_;
}

} // namespace tarnel
