#pragma once
// Time for the button tool: the intervals of the zoom poll and the Snap reader are measured with it,
// and its sleeps end early once the run flag is cleared.

#include <atomic>
#include <cstdint>

namespace tarnel::buttons
{

// Cleared by the signal handler, read by both threads of the tool without a lock.
using RunFlag = std::atomic<bool>;
static_assert(RunFlag::is_always_lock_free, "the run flag is written from a signal handler");

class Clock
{
  public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that never jumps; only differences are meaningful.
    virtual std::int64_t nowMs() = 0;
    // Sleeps for the given time or until the run flag is cleared, whichever comes first.
    virtual void sleepMs(std::int64_t durationMs, const RunFlag &running) = 0;
};

// The real clock: CLOCK_MONOTONIC, so that a change of the wall clock cannot hold back events.
// Sleeps in slices so a stop is noticed within kStopCheckSliceMs. Thread-safe, stateless.
class SystemClock final : public Clock
{
  public:
    static constexpr std::int64_t kStopCheckSliceMs = 50;
    std::int64_t nowMs() override;
    void sleepMs(std::int64_t durationMs, const RunFlag &running) override;
};

} // namespace tarnel::buttons
