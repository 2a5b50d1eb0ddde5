// TarnelUSBButtons: reports the microscope's physical Snap, Zoom+ and Zoom- buttons as lines on
// standard output for the viewer that starts it. See button_helper.h.

#include "tools/buttons/button_helper.h"
#include "tools/buttons/libusb_transport.h"
#include "tools/buttons/linux_uvc_driver.h"

#include <csignal>
#include <cstdio>

namespace
{

tarnel::buttons::RunFlag g_running{true};

extern "C" void onSignal(int)
{
    g_running.store(false);
}

void installStopHandlers()
{
    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking wait returns and sees the cleared flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tarnel::buttons;
    installStopHandlers();
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.helpRequested) {
        std::fputs(usageText(argv[0]).c_str(), stderr);
        return 0;
    }

    tarnel::tool::StdioLineOutput output(stdout);
    LibusbBus bus;
    LinuxUvcDriver driver;
    SystemClock clock;
    const ButtonHelperSeams seams{bus, driver, clock, output};
    return runButtonHelper(commandLine.options, seams, g_running);
}
