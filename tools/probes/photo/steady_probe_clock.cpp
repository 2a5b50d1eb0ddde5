/*
 * Backs SteadyProbeClock with the standard steady clock and the current thread's sleep.
 */
#include "tools/probes/photo/probe_usb.h"

#include <chrono>
#include <thread>

namespace tarnel::probes
{

std::int64_t SteadyProbeClock::nowMs()
{
    // Values count from an unspecified epoch, so only differences between two readings are
    // meaningful.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyProbeClock::sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace tarnel::probes
