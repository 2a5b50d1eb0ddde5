// TarnelUSBButtons: reports the microscope's physical Snap, Zoom+ and Zoom- buttons as lines on
// standard output for the viewer that starts it. See button_helper.h.

#include "tools/buttons/button_helper.h"
#include "tools/buttons/libusb_transport.h"
#include "tools/buttons/linux_uvc_driver.h"
#include "tools/buttons/stop_signals.h"

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace tarnel::buttons;
    installStopSignalHandlers();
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
    return runButtonHelper(commandLine.options, seams, processRunFlag());
}
