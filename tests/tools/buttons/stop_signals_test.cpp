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

// The viewer starts the tool with both signals blocked; one that arrived meanwhile stops it as
// soon as the handlers are in place.
TEST(StopSignals, SignalHeldDuringStartUpStopsTheToolOnceHandled)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr), 0);
    processRunFlag() = true;
    ASSERT_EQ(std::raise(SIGTERM), 0); // pending: the default action would end the test program
    installStopSignalHandlers();
    EXPECT_FALSE(processRunFlag().load());
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGTERM));
    EXPECT_FALSE(sigismember(&mask, SIGINT));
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
