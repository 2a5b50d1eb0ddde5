#pragma once
// systemd-logind's view of sleep: the PrepareForSleep(bool) signal of
// org.freedesktop.login1.Manager, and a "sleep" inhibitor in "delay" mode taken through
// Manager.Inhibit and released by closing its file descriptor. The bus is given by the
// caller (the system bus in the application, a private bus in tests); without a connected
// bus the monitor never reports anything. UI thread; every bus call is asynchronous.

#include "platform/power/sleep_wake_monitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

namespace tarnel
{

class LogindSleepWakeMonitor : public SleepWakeMonitor
{
    Q_OBJECT
  public:
    explicit LogindSleepWakeMonitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~LogindSleepWakeMonitor() override;

    void releaseSleepDelay() override;
    bool holdsSleepDelay() const override { return inhibitor_.isValid(); }

    // True when the bus is connected and the signal subscription is in place.
    bool isListening() const { return listening_; }

  private slots:
    void prepareForSleep(bool start);

  private:
    void takeSleepDelay();

    QDBusConnection bus_;
    QDBusUnixFileDescriptor inhibitor_;
    bool listening_ = false;
    bool requestPending_ = false;
    bool sleeping_ = false;
};

} // namespace tarnel
