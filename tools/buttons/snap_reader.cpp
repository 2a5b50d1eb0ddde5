/*
 * Finds a source of Snap button presses for one USB device and runs it on the calling thread until
 * the run flag clears. runSnapReader first tries to claim an interrupt IN endpoint on a
 * video-control interface. With a pipe, it reads through an asynchronous event loop, and it falls
 * back to blocking reads only when the asynchronous callback cannot be prepared. Without a pipe,
 * it follows the driver's button input device and turns each press and release into the four-byte
 * packet that the endpoint would send. Every path feeds one SnapDecoder, which applies the
 * hold-off and prints the events.
 */
#include "tools/buttons/snap_reader.h"

#include "tools/buttons/helper_options.h"
#include "tools/buttons/snap_decoder.h"
#include "tools/buttons/uvc_descriptors.h"

#include <algorithm>
#include <array>

namespace tarnel::buttons
{
namespace
{

using Timing = SnapReaderTiming;

// Result of the endpoint search. pipe is null when nothing was claimed, and code then says why; it
// starts at not found so that a device with no usable interface still has a reason.
struct ClaimedEndpoint {
    std::unique_ptr<InterruptPipe> pipe;
    // One-based index from findInterruptInPipe, where 0 means the interface has no interrupt IN
    // endpoint; it is printed as the pipe number.
    std::size_t pipeIndex = 0;
    std::uint16_t maxPacket = 0;
    PlatformCode code = tool::kCodeNotFound; // why there is none
};

// The first video-control interface with an interrupt IN endpoint that can be claimed.
ClaimedEndpoint claimSnapEndpoint(UsbDevice &device)
{
    ClaimedEndpoint found;
    std::vector<UsbInterfaceInfo> interfaces;
    const PlatformCode listed = device.readInterfaces(interfaces);
    if (listed != tool::kCodeSuccess) {
        found.code = listed;
        return found;
    }
    for (const UsbInterfaceInfo &interface : interfaces) {
        if (!isVideoControlInterface(interface))
            continue;
        const std::size_t pipeIndex = findInterruptInPipe(interface);
        if (pipeIndex == 0)
            continue;
        const UsbEndpointInfo &endpoint = interface.endpoints[pipeIndex - 1];
        // A descriptor that reports a zero packet size gets 16 bytes instead.
        const std::uint16_t maxPacket = endpoint.maxPacketSize ? endpoint.maxPacketSize : 16;
        Opened<InterruptPipe> claimed =
            device.claimInterruptPipe(interface.number, endpoint.address, maxPacket);
        // A refused claim moves on to the next interface without recording its code, so the reason
        // returned stays not found unless the listing failed.
        if (!claimed.value)
            continue; // held by a kernel driver or refused: try the next interface
        found.pipe = std::move(claimed.value);
        found.pipeIndex = pipeIndex;
        found.maxPacket = maxPacket;
        found.code = tool::kCodeSuccess;
        return found;
    }
    return found;
}

void reportUnavailable(tool::LineOutput &output, PlatformCode code)
{
    output.print("STATUS", "Photo interrupt endpoint unavailable on Linux (" +
                               tool::formatPlatformCode(code) + "). Software Snap still works.");
}

// False when asynchronous reads cannot be set up (only without memory for the transfer).
bool readAsync(InterruptPipe &pipe, SnapDecoder &decoder, const SnapReaderSetup &setup,
               const RunFlag &running)
{
    tool::LineOutput &output = *setup.output;
    // True while a transfer is outstanding, and it decides whether the stop must abort one. The
    // callback runs inside runEvents on this thread, so the plain bool and the by-reference
    // captures stay valid while events run here.
    bool readPending = false;
    const PlatformCode prepared =
        pipe.prepareAsync([&](PlatformCode code, std::span<const std::uint8_t> bytes) {
            readPending = false;
            if (code == tool::kCodeSuccess && !bytes.empty())
                decoder.handlePacket(bytes.first(std::min(bytes.size(), Timing::kAsyncBufferSize)));
            else if (!isQuietCode(code) && setup.debug)
                output.print("STATUS", tool::formatText("Photo async read returned %s bytes=%u",
                                                        tool::formatPlatformCode(code).c_str(),
                                                        unsigned(bytes.size())));
            // Once the flag is cleared the callback does not resubmit, so the read aborted at the
            // stop ends the chain.
            if (!running.load())
                return;
            const PlatformCode submitted = pipe.submitAsyncRead(Timing::kAsyncReadLength);
            if (submitted == tool::kCodeSuccess)
                readPending = true;
            else if (setup.debug)
                output.print("STATUS", "Photo async resubmit failed: " + tool::formatPlatformCode(submitted));
        });
    // Only a failed prepare sends the caller to synchronous reads. A failed first submit still
    // returns true and just runs events until the stop.
    if (prepared != tool::kCodeSuccess) {
        output.print("STATUS", "Photo async event source unavailable (" + tool::formatPlatformCode(prepared) +
                                   "). Falling back to sync interrupt reads.");
        return false;
    }

    const PlatformCode first = pipe.submitAsyncRead(Timing::kAsyncReadLength);
    if (first == tool::kCodeSuccess) {
        readPending = true;
        output.print("STATUS", "Photo async read submitted. Press physical Snap.");
    } else {
        output.print("STATUS", "Photo async initial read failed: " + tool::formatPlatformCode(first));
    }
    // Each slice runs events for at most 250 ms, so a cleared flag is noticed within about that
    // time.
    while (running.load())
        pipe.runEvents(Timing::kAsyncSliceMs);
    // Aborting the outstanding read and running events briefly lets its callback fire, with the
    // quiet aborted code, before the pipe and the captured locals go away.
    if (readPending) {
        pipe.abortAsyncRead();
        pipe.runEvents(Timing::kAbortDrainMs);
    }
    return true;
}

void readSync(InterruptPipe &pipe, SnapDecoder &decoder, const SnapReaderSetup &setup, const RunFlag &running)
{
    while (running.load()) {
        // Each read waits up to 500 ms for a packet of up to 64 bytes.
        const UsbReadResult read = pipe.readSync(Timing::kSyncReadLength, Timing::kSyncReadTimeoutMs);
        if (read.code == tool::kCodeSuccess && !read.bytes.empty()) {
            decoder.handlePacket(read.bytes);
            continue;
        }
        if (!isQuietCode(read.code) && setup.debug)
            setup.output->print("STATUS",
                                "Photo interrupt read returned " + tool::formatPlatformCode(read.code));
        // A timed-out read has already waited; anything else returns at once and would spin.
        if (read.code != tool::kCodeTimeout)
            setup.clock->sleepMs(Timing::kFailurePauseMs, running);
    }
}

void readButtonInput(ButtonInputDevice &input, SnapDecoder &decoder, const SnapReaderSetup &setup,
                     const RunFlag &running)
{
    // The driver decoded the device's button status packet; hand the decoder the same packet.
    constexpr std::array<std::uint8_t, 4> kPress{0x02, 0x00, 0x00, 0x01};
    constexpr std::array<std::uint8_t, 4> kRelease{0x02, 0x00, 0x00, 0x00};
    while (running.load()) {
        // Waits at most 250 ms, so a cleared run flag ends the loop within about that time.
        const ButtonKeyEvent event = input.waitForKey(Timing::kInputWaitMs);
        switch (event.kind) {
        case ButtonKeyEvent::Kind::Press:
            // Both packets classify as a SnapReport: byte 0 masked with 7 is 2, byte 2 is 0, and
            // byte 3 is 1 for the press or 0 for the release. The decoder therefore applies the
            // same hold-off as for endpoint packets.
            decoder.handlePacket(kPress);
            break;
        case ButtonKeyEvent::Kind::Release:
            decoder.handlePacket(kRelease);
            break;
        case ButtonKeyEvent::Kind::Timeout:
            break;
        case ButtonKeyEvent::Kind::Failed:
            // The input device went away with the microscope; the viewer restarts the tool.
            if (setup.debug)
                setup.output->print("STATUS", "Photo button input read returned " +
                                                  tool::formatPlatformCode(event.code));
            // Returning ends the reader; no reopen is attempted here.
            return;
        }
    }
}

// The driver holds the endpoint: follow its button input device, keeping the video node open because
// the driver reads the endpoint only while its node is open.
void followDriverButton(const SnapReaderSetup &setup, PlatformCode endpointCode, const RunFlag &running)
{
    UvcDriver &driver = *setup.driver;
    tool::LineOutput &output = *setup.output;
    const UsbDeviceAddress &address = setup.device->address();
    // The input device and the video node are both found by the same bus and device number as the
    // USB device.
    const std::optional<std::string> inputPath = driver.findButtonInput(address);
    if (!inputPath) {
        reportUnavailable(output, endpointCode);
        return;
    }
    Opened<ButtonInputDevice> input = driver.openButtonInput(*inputPath);
    if (!input.value) {
        // A permission failure adds a hint naming the node before the usual unavailable line.
        if (input.code == tool::kCodeNotPrivileged)
            output.print("STATUS", permissionHintText(*inputPath));
        reportUnavailable(output, input.code);
        return;
    }
    // Held until this function returns, so the video node stays open for the whole follow. If the
    // node cannot be found or opened, the follow goes ahead without it.
    std::unique_ptr<UvcControlNode> keepStatusReadsRunning;
    if (const std::optional<std::string> videoPath = driver.findVideoNode(address))
        keepStatusReadsRunning = driver.openVideoNode(*videoPath).value;
    output.print("STATUS",
                 tool::formatText("Photo interrupt endpoint is read by the uvcvideo driver. Following "
                                  "Snap on input device %s.",
                                  inputPath->c_str()));
    // A fresh decoder, so no earlier Snap time affects the hold-off on this path.
    SnapDecoder decoder(output, *setup.clock, setup.debug);
    readButtonInput(*input.value, decoder, setup, running);
}

} // namespace

bool isQuietCode(PlatformCode code)
{
    // These three codes are the ones both read loops leave out of their debug STATUS lines.
    return code == tool::kCodeBadArgument || code == tool::kCodeTimeout || code == tool::kCodeAborted;
}

void runSnapReader(const SnapReaderSetup &setup, const RunFlag &running)
{
    tool::LineOutput &output = *setup.output;
    // A missing device is reported with the bad-argument code; reportUnavailable prints it even
    // though that code is otherwise quiet.
    if (!setup.device) {
        reportUnavailable(output, tool::kCodeBadArgument);
        return;
    }
    ClaimedEndpoint endpoint = claimSnapEndpoint(*setup.device);
    // Any failure to claim, including a failed interface listing, leads to the driver's button
    // input rather than ending here.
    if (!endpoint.pipe) {
        followDriverButton(setup, endpoint.code, running);
        return;
    }
    output.print("STATUS",
                 tool::formatText("Photo interrupt endpoint opened: pipe=%u maxPacket=%u mode=async",
                                  unsigned(endpoint.pipeIndex), unsigned(endpoint.maxPacket)));
    SnapDecoder decoder(output, *setup.clock, setup.debug);
    // The synchronous loop runs only when readAsync could not prepare its callback; after a normal
    // stop readAsync returns true and nothing else runs.
    if (!readAsync(*endpoint.pipe, decoder, setup, running))
        readSync(*endpoint.pipe, decoder, setup, running);
}

} // namespace tarnel::buttons
