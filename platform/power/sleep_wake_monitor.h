#pragma once
// Sleep and wake of the computer, as the application sees them: one willSleep before the
// machine suspends and one didWake after it resumes. While the application runs it may hold
// back the suspend for a moment (a "delay" inhibitor) so that a recording is stopped and its
// file finished first; releaseSleepDelay() lets the suspend go ahead, and the hold is taken
// again after wake. Lives on the UI thread; the signals are emitted there.

#include <QObject>

namespace tarnel
{

class SleepWakeMonitor : public QObject
{
    Q_OBJECT
  public:
    using QObject::QObject;
    ~SleepWakeMonitor() override = default;

    // Called once the will-sleep work is done; further calls before the next wake do nothing.
    virtual void releaseSleepDelay() = 0;

    // True while the monitor holds back a suspend (for the diagnostic report and tests).
    virtual bool holdsSleepDelay() const = 0;

  signals:
    void willSleep();
    void didWake();
};

} // namespace tarnel
