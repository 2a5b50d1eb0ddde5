#include "tools/buttons/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace tarnel::buttons
{
namespace
{

TEST(StopSignals, SigintAndSigtermOnlyClearTheRunFlag)
{
    installStopSignalHandlers();
    for (int signalNumber : {SIGTERM, SIGINT}) {
        processRunFlag() = true;
        ASSERT_EQ(std::raise(signalNumber), 0);
        EXPECT_FALSE(processRunFlag().load()) << "signal " << signalNumber; // and the process lives on
    }
    processRunFlag() = true;
}

// A long poll interval must not hold up a stop: the sleep ends once the signal has cleared the flag.
TEST(StopSignals, SleepEndsAfterTheSignal)
{
    installStopSignalHandlers();
    processRunFlag() = true;
    SystemClock clock;
    std::atomic<bool> sleeping{false};
    std::thread poller([&] {
        sleeping = true;
        clock.sleepMs(600'000, processRunFlag());
    });
    while (!sleeping.load())
        std::this_thread::yield();
    kill(getpid(), SIGTERM);
    poller.join(); // would take ten minutes if the sleep ignored the flag
    EXPECT_FALSE(processRunFlag().load());
    processRunFlag() = true;
}

} // namespace
} // namespace tarnel::buttons
