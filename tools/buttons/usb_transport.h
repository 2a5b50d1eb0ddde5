#pragma once
// The raw USB side of the button tool: the bus, one opened device and one claimed interrupt pipe.
// The real implementation is libusb (libusb_transport.h); tests script a fake. Every failure is a
// platform code (tools/common/platform_code.h), never an exception.

#include "tools/common/platform_code.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnel::buttons
{

using tool::PlatformCode;

template <typename T> struct Opened {
    std::unique_ptr<T> value; // set exactly when code is kCodeSuccess
    PlatformCode code = tool::kCodeSuccess;
};

// Where a device sits: enough to find its nodes in sysfs and to compute its location id.
struct UsbDeviceAddress {
    std::uint8_t bus = 0;
    std::uint8_t deviceAddress = 0;
    std::vector<std::uint8_t> ports; // root hub port first

    // The node usbfs gives the device, named in permission hints.
    std::string usbfsNode() const;
};

struct UsbDeviceEntry {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint32_t locationId = 0;
    UsbDeviceAddress address;
};

struct UsbEndpointInfo {
    std::uint8_t address = 0;    // bit 7 set: IN
    std::uint8_t attributes = 0; // low two bits: transfer type, 3 is interrupt
    std::uint16_t maxPacketSize = 0;
};

struct UsbInterfaceInfo {
    std::uint8_t number = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t interfaceSubClass = 0;
    std::uint8_t interfaceProtocol = 0;
    std::vector<UsbEndpointInfo> endpoints;
    std::vector<std::uint8_t> classSpecific; // the class-specific descriptors after the interface's own
};

struct UsbControlRequest {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

struct UsbReadResult {
    PlatformCode code = tool::kCodeSuccess;
    std::vector<std::uint8_t> bytes;
};

// One claimed interface with its interrupt IN endpoint. Used by the Snap reader thread only;
// destroying it abandons a pending read and releases the interface.
class InterruptPipe
{
  public:
    using Completion = std::function<void(PlatformCode code, std::span<const std::uint8_t> bytes)>;

    virtual ~InterruptPipe() = default;

    // Prepares asynchronous reads; a failure means only synchronous reads are possible.
    virtual PlatformCode prepareAsync(Completion onCompletion) = 0;
    // Submits one asynchronous read of up to `length` bytes. At most one is outstanding.
    virtual PlatformCode submitAsyncRead(std::size_t length) = 0;
    // Waits up to timeoutMs for the outstanding read and, when it completes, calls the completion on
    // this thread (which may submit the next read) and returns.
    virtual void runEvents(int timeoutMs) = 0;
    // Cancels the outstanding read; its completion follows in a later runEvents with kCodeAborted.
    virtual void abortAsyncRead() = 0;

    // One synchronous read of up to `length` bytes, giving up after timeoutMs.
    virtual UsbReadResult readSync(std::size_t length, int timeoutMs) = 0;
};

// An opened device. Control requests come from the polling thread; claimInterruptPipe and the pipe
// it returns belong to the Snap reader thread. The device outlives every pipe it handed out.
class UsbDevice
{
  public:
    virtual ~UsbDevice() = default;

    virtual const UsbDeviceAddress &address() const = 0;
    // The interfaces of the active configuration, every alternate setting, in descriptor order.
    virtual PlatformCode readInterfaces(std::vector<UsbInterfaceInfo> &interfaces) = 0;
    // A kernel driver (uvcvideo) is bound to the interface; raw requests to it then fail.
    virtual bool kernelDriverActive(std::uint8_t interfaceNumber) = 0;
    // A device-to-host control transfer on the default pipe.
    virtual UsbReadResult controlIn(const UsbControlRequest &request, int timeoutMs) = 0;
    // Claims the interface, without detaching a kernel driver, for reads from one IN endpoint.
    virtual Opened<InterruptPipe> claimInterruptPipe(std::uint8_t interfaceNumber,
                                                     std::uint8_t endpointAddress,
                                                     std::uint16_t maxPacketSize) = 0;
};

class UsbBus
{
  public:
    virtual ~UsbBus() = default;
    // The attached devices in the platform's order. A machine without USB gives kCodeNotFound.
    virtual PlatformCode listDevices(std::vector<UsbDeviceEntry> &devices) = 0;
    // Opens the entry at `index` of the last listDevices answer.
    virtual Opened<UsbDevice> openDevice(std::size_t index) = 0;
};

} // namespace tarnel::buttons
