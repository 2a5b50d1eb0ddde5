/*
 * Monotonic milliseconds, and a sleep split into slices so that clearing the run flag ends it
 * early.
 */
#include "tools/buttons/tool_clock.h"

#include <algorithm>
#include <ctime>

namespace tarnel::buttons
{

std::int64_t SystemClock::nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SystemClock::sleepMs(std::int64_t durationMs, const RunFlag &running)
{
    // The deadline is fixed once, so a slice cut short by a signal is followed by one covering
    // only the time still left: 120 ms sleeps 50, 50, then 20.
    const std::int64_t deadline = nowMs() + durationMs;
    for (std::int64_t left = durationMs; left > 0 && running.load(); left = deadline - nowMs()) {
        const std::int64_t slice = std::min(left, kStopCheckSliceMs);
        timespec pause{time_t(slice / 1000), long(slice % 1000) * 1000000L};
        nanosleep(&pause, nullptr); // a signal may cut it short; the loop re-checks the flag
    }
}

} // namespace tarnel::buttons
