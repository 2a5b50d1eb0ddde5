#pragma once
// The photo probe's main routine: open the device, survey every interface, start one reader per
// interrupt IN endpoint of every interface that can be claimed, wait for them, clean up.

#include "tools/common/line_output.h"
#include "tools/probes/photo/photo_probe_options.h"
#include "tools/probes/photo/probe_usb.h"

#include <atomic>

namespace tarnel::probes
{

constexpr std::size_t kMaxEndpointReaders = 32;

// Exit statuses.
constexpr int kPhotoProbeExitOk = 0;
constexpr int kPhotoProbeExitNoInterfaceList = 1;
constexpr int kPhotoProbeExitNoDeviceOrReader = 2;

struct PhotoProbeEnvironment {
    ProbeUsbBus &bus;
    ProbeClock &clock;
    tool::LineOutput &out;
    const std::atomic<int> &running; // cleared from a signal handler to stop early
};

// Runs one probe on the calling thread (which becomes the main thread of the device) and returns the
// exit status. Options with showUsage set are the caller's to handle.
int runPhotoProbe(const PhotoProbeOptions &options, PhotoProbeEnvironment &environment);

} // namespace tarnel::probes
