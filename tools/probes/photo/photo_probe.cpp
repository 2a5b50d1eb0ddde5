/*
 * Runs the photo probe on the calling thread. It opens the first matching device, lists its
 * interfaces, claims each one it can and starts one reader thread per interrupt IN endpoint, up to
 * kMaxEndpointReaders. All readers share one ReaderShared, whose end time is fixed before the
 * device is opened, so opening and surveying use part of the run. The main thread then joins every
 * reader and releases the interfaces that got readers. Interfaces without readers were already
 * released during the survey.
 */
#include "tools/probes/photo/photo_probe.h"

#include "tools/probes/photo/endpoint_reader.h"

#include <array>
#include <system_error>
#include <thread>
#include <vector>

namespace tarnel::probes
{

using tool::formatPlatformCode;
using tool::formatText;

namespace
{

// The address is rebuilt from the endpoint number, with kEndpointDirectionIn or-ed in only for IN
// endpoints, so OUT endpoints print their bare number.
std::string endpointCandidateLine(const ProbeInterface &interface, unsigned pipe,
                                  const ProbeEndpoint &endpoint)
{
    const unsigned direction = endpoint.isIn() ? 1 : 0;
    const unsigned address = endpoint.number() | (endpoint.isIn() ? kEndpointDirectionIn : 0);
    return formatText(
        "STATUS Endpoint candidate interface=%u class=0x%02X subclass=0x%02X pipe=%u direction=%u "
        "endpoint=0x%02X type=%u maxPacket=%u interval=%u",
        unsigned(interface.number), unsigned(interface.interfaceClass), unsigned(interface.subclass), pipe,
        direction, address, unsigned(endpoint.transferType()), unsigned(endpoint.maxPacket),
        unsigned(endpoint.interval));
}

} // namespace

int runPhotoProbe(const PhotoProbeOptions &options, PhotoProbeEnvironment &environment)
{
    tool::LineOutput &out = environment.out;
    // Only the low 16 bits of the option values are kept, e.g. 0x11B3F becomes VID 0x1B3F.
    const auto vendorId = static_cast<std::uint16_t>(options.vendorId & 0xFFFF);
    const auto productId = static_cast<std::uint16_t>(options.productId & 0xFFFF);

    // seconds is widened before multiplying, so the product is computed in 64 bits.
    ReaderShared shared{out, environment.clock, environment.running,
                        environment.clock.nowMs() + std::int64_t(options.seconds) * 1000};
    out.writeLine(formatText("STATUS Starting photo endpoint probe VID_%04X PID_%04X seconds=%d",
                             unsigned(vendorId), unsigned(productId), options.seconds));

    ProbeOpenResult opened = environment.bus.openFirst(vendorId, productId);
    if (opened.code != tool::kCodeSuccess || !opened.device) {
        // A success code without a device is reported as kCodeError, so the ERROR line never shows
        // success.
        const PlatformCode code = opened.code != tool::kCodeSuccess ? opened.code : tool::kCodeError;
        out.writeLine(formatText("ERROR Cannot open USB device VID_%04X PID_%04X: %s", unsigned(vendorId),
                                 unsigned(productId), formatPlatformCode(code).c_str()));
        return kPhotoProbeExitNoDeviceOrReader;
    }
    ProbeUsbDevice &device = *opened.device;

    const ProbeInterfaceList list = device.listInterfaces();
    // opened.device is destroyed on this return; no interface has been claimed yet.
    if (list.code != tool::kCodeSuccess) {
        out.writeLine(
            formatText("ERROR CreateInterfaceIterator failed: %s", formatPlatformCode(list.code).c_str()));
        return kPhotoProbeExitNoInterfaceList;
    }

    // The arguments live here, beside the threads, until every reader is joined.
    std::array<EndpointReaderArgs, kMaxEndpointReaders> readerArgs{};
    std::vector<std::thread> readers;
    std::vector<std::uint8_t> claimedInterfaces;
    for (const ProbeInterface &interface : list.interfaces) {
        // Once the cap is reached, the remaining interfaces are neither claimed nor listed.
        if (readers.size() >= kMaxEndpointReaders)
            break;
        // A claim fails, for example, when a kernel driver holds the interface; that interface is
        // reported and skipped.
        const PlatformCode claimed = device.claimInterface(interface.number);
        if (claimed != tool::kCodeSuccess) {
            out.writeLine(formatText("STATUS Could not open interface=%u class=0x%02X subclass=0x%02X "
                                     "protocol=0x%02X: %s",
                                     unsigned(interface.number), unsigned(interface.interfaceClass),
                                     unsigned(interface.subclass), unsigned(interface.protocol),
                                     formatPlatformCode(claimed).c_str()));
            continue;
        }
        // Lets the interface stay claimed only if one of its endpoints got a thread.
        const std::size_t readersBefore = readers.size();
        for (std::size_t index = 0; index < interface.endpoints.size(); ++index) {
            if (readers.size() >= kMaxEndpointReaders)
                break;
            const ProbeEndpoint &endpoint = interface.endpoints[index];
            // pipe counts every endpoint of the interface, not only readable ones: an OUT endpoint
            // followed by an interrupt IN endpoint gives that reader pipe=2.
            const auto pipe = static_cast<std::uint8_t>(index + 1);
            out.writeLine(endpointCandidateLine(interface, pipe, endpoint));
            if (!endpoint.isIn() || endpoint.transferType() != kTransferTypeInterrupt)
                continue;
            // The slot is indexed by the thread count, so a slot whose thread failed to start is
            // overwritten by the next endpoint.
            EndpointReaderArgs &args = readerArgs[readers.size()];
            args = {&device, interface.number,  interface.interfaceClass, interface.subclass,
                    pipe,    endpoint.number(), endpoint.maxPacket,       options.debug};
            try {
                // The thread holds references to args and shared, both of which live here until
                // the joins below.
                readers.emplace_back(runEndpointReader, std::cref(args), std::cref(shared));
            } catch (const std::system_error &) {
                // No thread for this endpoint; the others still run.
            }
        }
        if (readers.size() > readersBefore)
            claimedInterfaces.push_back(interface.number);
        else
            device.releaseInterface(interface.number);
    }

    // Every claimed interface has already been released in the loop, and the device closes on
    // return.
    if (readers.empty()) {
        out.writeLine("ERROR No readable interrupt-IN endpoint was opened. Close camera apps, unplug/replug "
                      "microscope, and retry.");
        return kPhotoProbeExitNoDeviceOrReader;
    }

    out.writeLine(
        formatText("STATUS Probe running for %d seconds. Press Snap several times now.", options.seconds));
    for (std::thread &reader : readers)
        reader.join();
    // Released only after every reader is joined, so no read is still running on a released
    // interface.
    for (std::uint8_t number : claimedInterfaces)
        device.releaseInterface(number);
    out.writeLine("STATUS Photo probe finished.");
    return kPhotoProbeExitOk;
}

} // namespace tarnel::probes
