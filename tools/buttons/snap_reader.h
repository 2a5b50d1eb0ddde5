#pragma once
// The Snap reader: finds the interrupt IN endpoint of the microscope's video-control interface,
// reads its packets (asynchronously, or synchronously when asynchronous reads cannot be set up) and
// prints EVENT PHOTO through the Snap decoder. While the uvcvideo driver holds that interface, the
// driver reads the endpoint itself and reports the button as KEY_CAMERA on its input device; the
// reader then follows that device instead. With neither, it says so once and ends.

#include "tools/buttons/tool_clock.h"
#include "tools/buttons/usb_transport.h"
#include "tools/buttons/uvc_driver.h"
#include "tools/common/line_output.h"

namespace tarnel::buttons
{

struct SnapReaderSetup {
    UsbDevice *device = nullptr; // borrowed; outlives the reader
    UvcDriver *driver = nullptr; // borrowed
    tool::LineOutput *output = nullptr;
    Clock *clock = nullptr;
    bool debug = false;
};

// Timing of the reads, chosen so that a stop is noticed quickly.
struct SnapReaderTiming {
    static constexpr int kAsyncSliceMs = 250; // one run of the event loop
    static constexpr int kAbortDrainMs = 50;  // delivering the aborted read at the stop
    static constexpr std::size_t kAsyncReadLength = 100;
    static constexpr std::size_t kAsyncBufferSize = 128;
    static constexpr std::size_t kSyncReadLength = 64;
    static constexpr int kSyncReadTimeoutMs = 500;
    static constexpr int kFailurePauseMs = 200; // after a failed read, so a vanished device cannot spin
    static constexpr int kInputWaitMs = 250;
};

// Runs on the reader thread until the run flag is cleared or no Snap source is available.
void runSnapReader(const SnapReaderSetup &setup, const RunFlag &running);

// Timeouts, cancellations and bad arguments are part of normal operation and never reported.
bool isQuietCode(PlatformCode code);

} // namespace tarnel::buttons
