#pragma once
// The clock the preview throttle reads. The steady clock ships; tests set the time by hand.
// Safe on any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace tarnel
{

// CLOCK_MONOTONIC in nanoseconds: the time base of V4L2 buffer stamps and so of every frame.
inline std::int64_t monotonicNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class MonotonicClock
{
  public:
    virtual ~MonotonicClock() = default;
    virtual double nowMilliseconds() const = 0;
};

class SteadyClock final : public MonotonicClock
{
  public:
    double nowMilliseconds() const override
    {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }
};

// A clock that moves only when told to.
class ManualClock final : public MonotonicClock
{
  public:
    explicit ManualClock(double startMilliseconds = 1000) : now_(startMilliseconds) {}
    double nowMilliseconds() const override { return now_.load(); }
    void set(double milliseconds) { now_.store(milliseconds); }
    void advance(double milliseconds) { now_.store(now_.load() + milliseconds); }

  private:
    std::atomic<double> now_;
};

} // namespace tarnel
