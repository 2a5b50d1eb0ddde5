#pragma once
// The input subsystem of Linux through libudev (device list, hotplug monitor, sysfs strings of the USB
// ancestor) and evdev (the events). Lives on the probe's main thread.

#include "tools/probes/hid/input_subsystem.h"

#include <memory>

namespace tarnel::probes
{

// Null when udev cannot be used at all. stopFd is the read end of a pipe that a signal handler writes
// to: once it is readable, waitForHappening reports Stopped.
std::unique_ptr<InputSubsystem> createLinuxInputSubsystem(int stopFd);

} // namespace tarnel::probes
