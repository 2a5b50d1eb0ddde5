// TarnelHIDProbe: shows whether the microscope's Snap button reaches the computer as an input device,
// by printing the matching input devices and every value they report until Control+C.

#include "tools/common/line_output.h"
#include "tools/probes/hid/hid_probe.h"
#include "tools/probes/hid/linux_input_subsystem.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{

volatile std::sig_atomic_t gStop = 0;
int gStopPipe[2] = {-1, -1}; // the handler writes one byte; the probe's wait wakes up on it

extern "C" void onSignal(int)
{
    gStop = 1;
    const int savedErrno = errno;
    if (gStopPipe[1] >= 0)
        (void)!::write(gStopPipe[1], "s", 1);
    errno = savedErrno;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tarnel::probes;
    const std::vector<const char *> arguments(argv + std::min(argc, 1), argv + argc);
    const HidProbeOptions options = parseHidProbeOptions(arguments);
    if (options.showUsage) {
        std::fputs(kHidProbeUsage, stdout);
        return kHidProbeExitOk;
    }

    const bool havePipe = ::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) == 0;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::unique_ptr<InputSubsystem> subsystem = havePipe ? createLinuxInputSubsystem(gStopPipe[0]) : nullptr;
    tarnel::tool::StdioLineOutput out(stdout);
    tarnel::tool::StdioLineOutput errors(stderr);
    return runHidProbe(options, subsystem.get(), out, errors);
}
