/*
 * Turns SIGUSR1 and SIGUSR2 into toggles of the simulated microscope's connection and of simulated
 * sleep. blockSignals must run before any thread starts, so that every thread keeps both signals
 * blocked and they queue for the signalfd instead of taking their default action. The constructor
 * opens a nonblocking signalfd for the same two signals and watches it with a QSocketNotifier.
 * readSignal drains every queued record and flips one flag per handled signal.
 */
#include "app/startup/demo_controls.h"

#include "platform/power/simulated_sleep_wake_monitor.h"
#include "platform/simulated/simulated_camera_system.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

sigset_t demoSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    return set;
}

} // namespace

void DemoControls::blockSignals()
{
    const sigset_t set = demoSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

DemoControls::DemoControls(DemoPlatform &demo, QObject *parent) : QObject(parent), demo_(demo)
{
    const sigset_t set = demoSignals();
    signalFd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // If signalfd fails there is no notifier, and the blocked signals stay pending without effect.
    if (signalFd_ < 0)
        return;
    notifier_ = new QSocketNotifier(signalFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &DemoControls::readSignal);
}

DemoControls::~DemoControls()
{
    // The notifier is deleted before its descriptor is closed.
    delete notifier_;
    if (signalFd_ >= 0)
        ::close(signalFd_);
}

void DemoControls::readSignal()
{
    signalfd_siginfo info;
    // The descriptor is nonblocking, so the loop ends when read fails once the queue is empty.
    while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1 && demo_.cameras) {
            const SimulatedCameraConfig microscope = defaultSimulatedMicroscope();
            // unplugged_ records what this object last did: the first SIGUSR1 unplugs the default
            // microscope by its unique ID, and the next plugs the same configuration back in.
            if (unplugged_)
                demo_.cameras->plug(microscope);
            else
                demo_.cameras->unplug(microscope.device.uniqueID);
            unplugged_ = !unplugged_;
        } else if (info.ssi_signo == SIGUSR2 && demo_.sleepWake) {
            // Reached only while the QPointer still points at a live monitor. A signal with no
            // target flips no flag.
            if (asleep_)
                demo_.sleepWake->simulateWake();
            else
                demo_.sleepWake->simulateSleep();
            asleep_ = !asleep_;
        }
    }
}

} // namespace tarnel
