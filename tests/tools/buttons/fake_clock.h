#pragma once
// A clock for tests: time moves only when someone sleeps or a fake device waits, so every timing
// rule is checked deterministically. Clears the test's run flag once time reaches stopAtMs.

#include "tools/buttons/tool_clock.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace tarnel::buttons::testing
{

class FakeClock final : public Clock
{
  public:
    explicit FakeClock(RunFlag *running = nullptr, std::int64_t startMs = 1'000'000)
        : running_(running), now_(startMs)
    {
    }

    std::int64_t nowMs() override { return now_.load(); }
    void sleepMs(std::int64_t durationMs, const RunFlag &) override
    {
        advanceBy(durationMs);
        std::this_thread::yield(); // lets a second thread of the tool run between fake sleeps
    }

    void advanceBy(std::int64_t durationMs)
    {
        settle(now_.fetch_add(std::max<std::int64_t>(durationMs, 0)) + durationMs);
    }
    void advanceTo(std::int64_t atMs)
    {
        std::int64_t current = now_.load();
        while (current < atMs && !now_.compare_exchange_weak(current, atMs)) {
        }
        settle(std::max(current, atMs));
    }
    // Clears the run flag once the clock reaches this time, as a signal would.
    void stopAt(std::int64_t atMs)
    {
        stopAtMs_ = atMs;
        settle(now_.load());
    }

  private:
    void settle(std::int64_t now)
    {
        if (running_ && now >= stopAtMs_.load())
            running_->store(false);
    }

    RunFlag *running_;
    std::atomic<std::int64_t> now_;
    std::atomic<std::int64_t> stopAtMs_{std::numeric_limits<std::int64_t>::max()};
};

} // namespace tarnel::buttons::testing
