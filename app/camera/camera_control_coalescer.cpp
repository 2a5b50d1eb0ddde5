/*
 * Sends each control's values through the callback at most once per interval: request() either
 * sends at once or parks the newest value and arms that control's timer, whose expiry calls
 * sendPending(); flush() and discard() then send or drop whatever still waits.
 */
#include "app/camera/camera_control_coalescer.h"

#include "app/core/thread_checks.h"

#include <algorithm>

namespace tarnel
{

CameraControlCoalescer::CameraControlCoalescer(UiScheduler &scheduler, QObject *timerOwner, Send send,
                                               double intervalSeconds)
    : scheduler_(scheduler), timerOwner_(timerOwner), send_(std::move(send)), interval_(intervalSeconds)
{
}

CameraControlCoalescer::~CameraControlCoalescer() = default;

void CameraControlCoalescer::request(std::uint32_t id, std::int64_t value)
{
    TARNEL_ASSERT_UI_THREAD();
    // Creates the entry on a control's first request; its timer is made only when a value has to
    // wait.
    Control &control = controls_[id];
    const double now = scheduler_.now();
    const double quietFor = now - control.lastSent;
    // everSent covers the first request, since lastSent starts at 0. With a 0.030 interval, a send
    // at 1.000 and a request at 1.010 give quietFor 0.010, so the value waits and the timer runs
    // for the remaining 0.020.
    if (!control.pending && (!control.everSent || quietFor >= interval_)) {
        control.lastSent = now;
        control.everSent = true;
        send_(id, value);
        return;
    }
    // A newer value replaces one already waiting, so only the latest goes out.
    control.pending = value;
    if (!control.timer)
        control.timer = scheduler_.createTimer(timerOwner_);
    if (!control.timer->isActive())
        control.timer->start(std::max(0.0, interval_ - quietFor), false, [this, id] { sendPending(id); });
}

void CameraControlCoalescer::sendPending(std::uint32_t id)
{
    Control &control = controls_[id];
    if (!control.pending)
        return;
    const std::int64_t value = *control.pending;
    control.pending.reset();
    control.lastSent = scheduler_.now();
    control.everSent = true;
    send_(id, value);
}

void CameraControlCoalescer::flush()
{
    TARNEL_ASSERT_UI_THREAD();
    for (auto &[id, control] : controls_) {
        if (control.timer)
            control.timer->stop();
        sendPending(id);
    }
}

std::optional<std::int64_t> CameraControlCoalescer::pending(std::uint32_t id) const
{
    const auto found = controls_.find(id);
    return found == controls_.end() ? std::nullopt : found->second.pending;
}

void CameraControlCoalescer::discard()
{
    TARNEL_ASSERT_UI_THREAD();
    // lastSent is kept, so the next request still keeps the interval.
    for (auto &[id, control] : controls_) {
        if (control.timer)
            control.timer->stop();
        control.pending.reset();
    }
}

} // namespace tarnel
