/*
 * Implements the scheduler interface twice: over QTimer and QElapsedTimer for the running
 * application, and as a manual clock that moves only when a test calls advance(). A Qt timer hands
 * each timeout to the action that start() stored. Manual timers add themselves to a vector they
 * share with their scheduler, and advance() walks that vector, each time firing the earliest timer
 * due by the target time. In both kinds stop() drops the stored action as well as halting the
 * timer.
 */
#include "app/core/ui_scheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnel
{
namespace
{

class QtUiTimer : public UiTimer
{
  public:
    explicit QtUiTimer(QObject *owner) : timer_(new QTimer(owner))
    {
        // The QTimer is the connection's context object, so deleting it in the destructor
        // disconnects this lambda before the captured `this` is gone.
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
            // Copy first: the action may restart or destroy this timer.
            auto action = action_;
            if (action)
                action();
        });
    }
    // If the owner has already deleted the QTimer, the QPointer reads null and deleting null does
    // nothing.
    ~QtUiTimer() override { delete timer_.data(); }

    void start(double seconds, bool repeating, std::function<void()> action) override
    {
        if (!timer_)
            return;
        action_ = std::move(action);
        timer_->setSingleShot(!repeating);
        // The 1/60 s animation timer needs better than the default 5 % coarse accuracy.
        timer_->setTimerType(seconds < 0.1 ? Qt::PreciseTimer : Qt::CoarseTimer);
        // Negative delays become zero and the rest is rounded to whole milliseconds: 1/60 s is
        // 16.67 ms and starts as 17 ms.
        timer_->start(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0)));
    }
    void stop() override
    {
        if (timer_)
            timer_->stop();
        action_ = nullptr;
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

  private:
    QPointer<QTimer> timer_;
    std::function<void()> action_;
};

class QtUiScheduler : public UiScheduler
{
  public:
    QtUiScheduler() { clock_.start(); }
    // Nanoseconds since construction, as seconds.
    double now() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
    std::unique_ptr<UiTimer> createTimer(QObject *owner) override
    {
        return std::make_unique<QtUiTimer>(owner);
    }

  private:
    QElapsedTimer clock_;
};

} // namespace

std::unique_ptr<UiScheduler> createQtUiScheduler()
{
    return std::make_unique<QtUiScheduler>();
}

class ManualUiScheduler::Timer : public UiTimer
{
  public:
    // The registry is shared, not borrowed, so a timer can still erase itself from it after the
    // scheduler is gone.
    Timer(ManualUiScheduler *scheduler, std::shared_ptr<std::vector<Timer *>> registry)
        : scheduler_(scheduler), registry_(std::move(registry))
    {
        registry_->push_back(this);
    }
    ~Timer() override { std::erase(*registry_, this); }

    void start(double seconds, bool repeating, std::function<void()> action) override
    {
        interval_ = std::max(0.0, seconds);
        // The due time counts from the manual clock's current reading, not from zero.
        due_ = scheduler_->now_ + interval_;
        repeating_ = repeating;
        action_ = std::move(action);
        active_ = true;
    }
    void stop() override
    {
        active_ = false;
        action_ = nullptr;
    }
    bool isActive() const override { return active_; }

    ManualUiScheduler *scheduler_;
    std::shared_ptr<std::vector<Timer *>> registry_;
    double interval_ = 0;
    double due_ = 0;
    bool repeating_ = false;
    bool active_ = false;
    std::function<void()> action_;
};

ManualUiScheduler::ManualUiScheduler() : timers_(std::make_shared<std::vector<Timer *>>()) {}

ManualUiScheduler::~ManualUiScheduler() = default;

std::unique_ptr<UiTimer> ManualUiScheduler::createTimer(QObject *)
{
    return std::make_unique<Timer>(this, timers_);
}

void ManualUiScheduler::advance(double seconds)
{
    const double end = now_ + seconds;
    for (;;) {
        Timer *next = nullptr;
        for (Timer *timer : *timers_) {
            // Picks the earliest active timer due by the end. The 1e-9 slack lets a due time that
            // differs from the end only by rounding still fire. On equal due times the timer
            // registered first wins, because a later one must be strictly earlier to replace it.
            if (timer->active_ && timer->due_ <= end + 1e-9 && (!next || timer->due_ < next->due_))
                next = timer;
        }
        if (!next)
            break;
        // The clock never moves backwards.
        now_ = std::max(now_, next->due_);
        // The action is copied before the timer is rescheduled or cleared, so it can still run
        // when the one-shot branch drops the stored one.
        auto action = next->action_;
        // A repeating timer steps forward by its interval: a 0.5 s timer due at 1000.5 is next due
        // at 1001.0, so advance(1.0) from 1000 fires it twice. A zero interval is handled as
        // one-shot, which keeps the loop from firing it again at the same instant.
        if (next->repeating_ && next->interval_ > 0) {
            next->due_ += next->interval_;
        } else {
            next->active_ = false;
            next->action_ = nullptr;
        }
        if (action) {
            action(); // may restart, stop or destroy `next`
            // The hook runs only when an action actually ran.
            if (afterEachAction_)
                afterEachAction_();
        }
    }
    // The clock always ends at the requested time, even when the last timer fired earlier.
    now_ = std::max(now_, end);
}

int ManualUiScheduler::activeTimerCount() const
{
    return static_cast<int>(
        std::count_if(timers_->begin(), timers_->end(), [](Timer *t) { return t->active_; }));
}

} // namespace tarnel
