#pragma once
// Lets a person try the reconnect paths of `TarnelMac --demo` from a shell:
//   kill -USR1 <pid>   unplug the simulated microscope, or plug it back in
//   kill -USR2 <pid>   put the simulated computer to sleep, or wake it
// The signals are read through a signalfd on the UI thread, so nothing runs in a signal
// handler. UI thread.

#include "app/startup/platform_environment.h"

#include <QObject>

class QSocketNotifier;

namespace tarnel
{

class DemoControls : public QObject
{
    Q_OBJECT
  public:
    // Blocks SIGUSR1 and SIGUSR2 for the calling thread and every thread started after it;
    // call first thing in main(), before any thread exists.
    static void blockSignals();

    DemoControls(DemoPlatform &demo, QObject *parent = nullptr);
    ~DemoControls() override;

  private:
    void readSignal();

    DemoPlatform &demo_;
    int signalFd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    bool unplugged_ = false;
    bool asleep_ = false;
};

} // namespace tarnel
