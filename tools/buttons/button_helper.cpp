/*
 * Runs the button tool. It opens the first USB device matching the options' ids and location,
 * picks a zoom control and optionally starts a Snap reader thread on the same device. It then
 * polls zoom on the calling thread until the run flag clears. Each outcome is reported as a STATUS
 * or ERROR line. Shutdown order matters: the reader thread is joined before the zoom source and
 * the device are released, because the reader uses the device until it returns.
 */
#include "tools/buttons/button_helper.h"

#include "tools/buttons/snap_reader.h"
#include "tools/buttons/zoom_control.h"
#include "tools/buttons/zoom_poller.h"

#include <csignal>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace tarnel::buttons
{
namespace
{

// When device is null, code says why. failedNode is set only when a matching device was found but
// refused to open.
struct LookupResult {
    std::unique_ptr<UsbDevice> device;
    PlatformCode code = tool::kCodeNotFound;
    std::string failedNode; // the usbfs node that refused to open
};

// The first device in the platform's order with the vendor and product id and, when one is given,
// the location id.
LookupResult openMatchingDevice(const HelperOptions &options, UsbBus &bus)
{
    LookupResult result;
    std::vector<UsbDeviceEntry> devices;
    // A listing failure is returned with its code and no device.
    result.code = bus.listDevices(devices);
    if (result.code != tool::kCodeSuccess)
        return result;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const UsbDeviceEntry &entry = devices[i];
        if (entry.vendorId != options.vendor16() || entry.productId != options.product16())
            continue;
        // A location of 0 in the options matches any location.
        if (options.locationId != 0 && options.locationId != entry.locationId)
            continue;
        // Only the first match is tried. If it fails to open, the search ends there rather than
        // moving on to a later match.
        Opened<UsbDevice> opened = bus.openDevice(i);
        result.device = std::move(opened.value);
        result.code = opened.code;
        if (!result.device)
            result.failedNode = entry.address.usbfsNode();
        return result;
    }
    result.code = tool::kCodeNotFound;
    return result;
}

// The reader thread is created with SIGINT and SIGTERM blocked, so they always reach the main thread.
std::thread startReaderThread(const SnapReaderSetup &setup, const RunFlag &running)
{
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits its creator's signal mask, so blocking both signals here gives the
    // reader a mask with them blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    std::thread reader;
    try {
        // setup is copied into the thread, but running is captured by reference. The flag must
        // therefore outlive the thread, which the join in runButtonHelper ensures.
        reader = std::thread([setup, &running] { runSnapReader(setup, running); });
    } catch (const std::system_error &) {
        // Reported by the caller through the thread not being joinable.
    }
    // The main thread's previous mask is restored whether or not the thread started.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return reader;
}

} // namespace

int runButtonHelper(const HelperOptions &options, const ButtonHelperSeams &seams, const RunFlag &running)
{
    tool::LineOutput &output = seams.output;
    output.print("STATUS", startingText(options));

    LookupResult lookup = openMatchingDevice(options, seams.bus);
    if (!lookup.device) {
        // A privilege failure first prints a hint naming the usbfs node that refused.
        if (lookup.code == tool::kCodeNotPrivileged)
            output.print("STATUS", permissionHintText(lookup.failedNode));
        output.print("ERROR", tool::formatText("Cannot open USB device VID_%04X PID_%04X location=0x%08X: %s",
                                               unsigned(options.vendor16()), unsigned(options.product16()),
                                               unsigned(options.locationId),
                                               tool::formatPlatformCode(lookup.code).c_str()));
        return kExitCannotOpen;
    }
    output.print("STATUS", "USB device opened. Polling physical Zoom+/Zoom- UVC control.");
    // The zoom choice's own status lines are printed in their order.
    ZoomControlChoice zoom = chooseZoomControl(*lookup.device, seams.driver);
    for (const std::string &text : zoom.statusTexts)
        output.print("STATUS", text);

    std::thread reader;
    if (options.photoEnabled) {
        const SnapReaderSetup setup{lookup.device.get(), &seams.driver, &output, &seams.clock, options.debug};
        reader = startReaderThread(setup, running);
        // A reader that failed to start leaves photo events off, while zoom polling still goes
        // ahead.
        if (!reader.joinable())
            output.print("STATUS", "Could not start photo interrupt thread. Software Snap still works.");
    }

    ZoomPoller poller(*zoom.source, output, seams.clock, options.debug);
    // Blocks until running is cleared. The reader watches the same flag, so both stop together and
    // the join below can finish.
    poller.run(options.pollIntervalMs, running);

    // The reader uses the device until it returns: join first, then close.
    if (reader.joinable())
        reader.join();
    zoom.source.reset();
    lookup.device.reset();
    output.print("STATUS", "USB button helper stopped.");
    return kExitStopped;
}

} // namespace tarnel::buttons
