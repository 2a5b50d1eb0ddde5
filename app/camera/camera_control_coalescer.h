#pragma once
// Thins out the values a dragged slider produces: each control is sent at most once per
// interval, always with its newest value, and the last value of a drag is always sent. A
// value for a control that has been quiet for the interval goes out at once.
//
// Threads: the UI thread (its timers are UiTimers of the given scheduler).

#include "app/core/ui_scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QObject;

namespace tarnel
{

class CameraControlCoalescer
{
  public:
    using Send = std::function<void(std::uint32_t id, std::int64_t value)>;

    // A camera takes a control change in a few milliseconds; one per frame of a 30 fps
    // picture is as fast as the eye follows, and keeps a drag from queueing stale values.
    static constexpr double defaultIntervalSeconds = 0.030;

    CameraControlCoalescer(UiScheduler &scheduler, QObject *timerOwner, Send send,
                           double intervalSeconds = defaultIntervalSeconds);
    ~CameraControlCoalescer();

    void request(std::uint32_t id, std::int64_t value);
    // Sends every waiting value now (the window closes, the camera changes).
    void flush();
    // Drops every waiting value (the controls they were for are gone).
    void discard();
    // The value waiting to go out for a control, if any.
    std::optional<std::int64_t> pending(std::uint32_t id) const;

  private:
    struct Control {
        double lastSent = 0;
        bool everSent = false;
        std::optional<std::int64_t> pending;
        std::unique_ptr<UiTimer> timer;
    };
    void sendPending(std::uint32_t id);

    UiScheduler &scheduler_;
    QObject *const timerOwner_;
    const Send send_;
    const double interval_;
    std::map<std::uint32_t, Control> controls_;
};

} // namespace tarnel
