#pragma once
// The button tool from start to stop: looks the microscope up, opens it, starts the Snap reader
// beside the zoom poll, and on a stop joins the reader before the device is closed.

#include "tools/buttons/helper_options.h"
#include "tools/buttons/tool_clock.h"
#include "tools/buttons/usb_transport.h"
#include "tools/buttons/uvc_driver.h"
#include "tools/common/line_output.h"

namespace tarnel::buttons
{

struct ButtonHelperSeams {
    UsbBus &bus;
    UvcDriver &driver;
    Clock &clock;
    tool::LineOutput &output;
};

constexpr int kExitStopped = 0;
constexpr int kExitCannotOpen = 2;

// Runs on the calling (main) thread until the run flag is cleared; returns the exit status.
int runButtonHelper(const HelperOptions &options, const ButtonHelperSeams &seams, const RunFlag &running);

} // namespace tarnel::buttons
