// TarnelPhotoProbe: shows where a microscope reports its Snap button, by reading every interrupt IN
// endpoint it can open for a limited time.

#include "tools/common/line_output.h"
#include "tools/probes/photo/libusb_probe_usb.h"
#include "tools/probes/photo/photo_probe.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <vector>

namespace
{

std::atomic<int> g_running{1};
static_assert(std::atomic<int>::is_always_lock_free, "the run flag is written from a signal handler");

extern "C" void on_signal(int)
{
    g_running.store(0);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    using namespace tarnel::probes;
    const std::vector<const char *> arguments(argv + std::min(argc, 1), argv + argc);
    const PhotoProbeOptions options = parsePhotoProbeOptions(arguments);
    if (options.showUsage) {
        std::fputs(photoProbeUsage(argc > 0 ? argv[0] : "TarnelPhotoProbe").c_str(), stderr);
        return kPhotoProbeExitOk;
    }

    LibusbProbeBus bus;
    SteadyProbeClock clock;
    tarnel::tool::StdioLineOutput out(stdout);
    PhotoProbeEnvironment environment{bus, clock, out, g_running};
    return runPhotoProbe(options, environment);
}
