#pragma once
// The photo probe's window onto the USB bus: find and open one device, list the interfaces of its active
// configuration, claim them and read their interrupt IN endpoints. The real implementation is libusb
// (libusb_probe_usb.h); tests drive the probe with a scripted fake. Every failure is a platform code
// (tools/common/platform_code.h), 0 meaning success.

#include "tools/common/platform_code.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarnel::probes
{

using tool::PlatformCode;

constexpr std::uint8_t kEndpointDirectionIn = 0x80;
constexpr std::uint8_t kTransferTypeMask = 0x03;
constexpr std::uint8_t kTransferTypeInterrupt = 3;

struct ProbeEndpoint {
    std::uint8_t address = 0;    // bEndpointAddress: number | 0x80 for IN
    std::uint8_t attributes = 0; // bmAttributes: the low two bits are the transfer type
    std::uint16_t maxPacket = 0; // bytes per service interval
    std::uint8_t interval = 0;   // bInterval as the descriptor gives it

    std::uint8_t number() const { return address & 0x0F; }
    bool isIn() const { return (address & kEndpointDirectionIn) != 0; }
    std::uint8_t transferType() const { return attributes & kTransferTypeMask; }
};

// Alternate setting 0 of one interface.
struct ProbeInterface {
    std::uint8_t number = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t subclass = 0;
    std::uint8_t protocol = 0;
    std::vector<ProbeEndpoint> endpoints;
};

struct ProbeInterfaceList {
    PlatformCode code = tool::kCodeSuccess;
    std::vector<ProbeInterface> interfaces;
};

// How long one interrupt read may wait: for the first byte, and for the whole transfer.
struct ProbeReadTimeouts {
    int noDataMs = 0;
    int completionMs = 0;
};

struct ProbeReadResult {
    PlatformCode code = tool::kCodeSuccess;
    std::size_t length = 0; // bytes received; valid when code is success
};

// An opened device; destroying it closes the device. listInterfaces, claimInterface and releaseInterface
// are called from one thread (the probe's main thread); readInterrupt from the reader threads, several at
// once on different endpoints, between the claim and the release of the endpoint's interface.
class ProbeUsbDevice
{
  public:
    virtual ~ProbeUsbDevice() = default;

    virtual ProbeInterfaceList listInterfaces() = 0;
    // Never takes an interface away from a kernel driver: a held interface fails with
    // kCodeExclusiveAccess.
    virtual PlatformCode claimInterface(std::uint8_t interfaceNumber) = 0;
    virtual void releaseInterface(std::uint8_t interfaceNumber) = 0;
    virtual ProbeReadResult readInterrupt(std::uint8_t endpointAddress, std::span<std::uint8_t> buffer,
                                          ProbeReadTimeouts timeouts) = 0;
};

struct ProbeOpenResult {
    PlatformCode code = tool::kCodeSuccess;
    std::unique_ptr<ProbeUsbDevice> device; // set exactly when code is success
};

// Opens the first attached device with the vendor and product id; kCodeNotFound when there is none or
// the machine has no USB subsystem.
class ProbeUsbBus
{
  public:
    virtual ~ProbeUsbBus() = default;
    virtual ProbeOpenResult openFirst(std::uint16_t vendorId, std::uint16_t productId) = 0;
};

// Milliseconds and pauses for the reader threads; safe from any thread.
class ProbeClock
{
  public:
    virtual ~ProbeClock() = default;
    virtual std::int64_t nowMs() = 0;
    virtual void sleepMs(int milliseconds) = 0;
};

// The real clock: a monotonic clock, so that a change of the wall-clock time neither ends the probe
// early nor stretches it.
class SteadyProbeClock final : public ProbeClock
{
  public:
    std::int64_t nowMs() override;
    void sleepMs(int milliseconds) override;
};

} // namespace tarnel::probes
