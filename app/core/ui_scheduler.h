#pragma once
// The application's clock and its timers. Every delayed action of the window and its
// collaborators (reconnect check, helper restart, status restore, toast expiry and blink, zoom
// animation) runs on a UiTimer made here, so tests can replace real time with a manual clock and
// step through the delays exactly. UI thread only.

#include <QObject>
#include <functional>
#include <memory>

namespace tarnel
{

class UiTimer
{
  public:
    virtual ~UiTimer() = default;
    // (Re)starts the timer; a pending run is replaced. The action runs after `seconds`, and
    // again every `seconds` when repeating, until stop().
    virtual void start(double seconds, bool repeating, std::function<void()> action) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class UiScheduler
{
  public:
    virtual ~UiScheduler() = default;
    // Monotonic seconds.
    virtual double now() const = 0;
    // A timer that dies with `owner` at the latest.
    virtual std::unique_ptr<UiTimer> createTimer(QObject *owner) = 0;
};

// QTimer and the monotonic clock.
std::unique_ptr<UiScheduler> createQtUiScheduler();

// A manual clock for tests: time moves only in advance(), which runs every timer that falls
// due on the way, in time order.
class ManualUiScheduler : public UiScheduler
{
  public:
    ManualUiScheduler();
    ~ManualUiScheduler() override;

    double now() const override { return now_; }
    std::unique_ptr<UiTimer> createTimer(QObject *owner) override;

    void advance(double seconds);
    // Runs after each timer's action, at that timer's time, before the clock moves on: lets a
    // test wait for answers the action asked other threads for.
    void setAfterEachAction(std::function<void()> hook) { afterEachAction_ = std::move(hook); }
    // Number of timers currently pending (for checks that nothing is left scheduled).
    int activeTimerCount() const;

  private:
    class Timer;
    friend class Timer;
    double now_ = 1000.0;
    std::shared_ptr<std::vector<Timer *>> timers_;
    std::function<void()> afterEachAction_;
};

} // namespace tarnel
