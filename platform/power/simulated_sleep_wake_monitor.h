#pragma once
// The simulated twin of the logind monitor: sleep and wake happen when the test (or the demo)
// says so, and the sleep delay is a flag. UI thread.

#include "platform/power/sleep_wake_monitor.h"

namespace tarnel
{

class SimulatedSleepWakeMonitor : public SleepWakeMonitor
{
    Q_OBJECT
  public:
    using SleepWakeMonitor::SleepWakeMonitor;

    void simulateSleep() { emit willSleep(); }
    void simulateWake()
    {
        holding_ = true;
        emit didWake();
    }

    void releaseSleepDelay() override { holding_ = false; }
    bool holdsSleepDelay() const override { return holding_; }

  private:
    bool holding_ = true;
};

} // namespace tarnel
