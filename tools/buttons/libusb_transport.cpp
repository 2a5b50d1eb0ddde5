/*
 * Implements the button tool's USB bus, device and interrupt-pipe interfaces on libusb. LibusbBus
 * owns the libusb context and the latest device list; openDevice indexes into that list, so it
 * needs a prior listDevices and each new listing replaces it. A LibusbDevice owns its open handle
 * and serves descriptor reads and control transfers. Claiming an interface yields a
 * LibusbInterruptPipe that reuses one asynchronous interrupt transfer: libusb's callback records
 * the completion under a mutex, and only runEvents hands it on. The pipe releases its interface
 * through the shared handle and the device closes that handle, so pipes must be destroyed before
 * their device.
 */
#include "tools/buttons/libusb_transport.h"

#include "platform/usb/usb_location_id.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <libusb.h>
#include <mutex>

namespace tarnel::buttons
{
namespace
{

using tool::platformCodeFromLibusbError;
using tool::platformCodeFromTransferStatus;

// Reads ask for at most this many bytes; longer requests are clamped in submitAsyncRead.
constexpr std::size_t kReceiveBufferSize = 128;
// Upper bound on how long the destructor waits for a cancelled transfer to come back.
constexpr int kCancelDrainLimitMs = 1000;

// Reader thread only, except onTransferDone, which runs on whichever thread handles libusb events
// (a control request on the main thread may do so) and therefore only records the result.
class LibusbInterruptPipe final : public InterruptPipe
{
  public:
    LibusbInterruptPipe(libusb_context *context, libusb_device_handle *handle, std::uint8_t interfaceNumber,
                        std::uint8_t endpoint)
        : context_(context), handle_(handle), interfaceNumber_(interfaceNumber), endpoint_(endpoint)
    {
    }

    ~LibusbInterruptPipe() override
    {
        if (transfer_) {
            // The in-flight transfer is cancelled and events are pumped in 50 ms slices for up to
            // 1 s. This lets libusb report the cancellation through onTransferDone, which clears
            // inFlight_.
            if (inFlight()) {
                libusb_cancel_transfer(transfer_);
                const auto deadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(kCancelDrainLimitMs);
                while (inFlight() && std::chrono::steady_clock::now() < deadline)
                    handleEventsFor(50);
            }
            // A transfer libusb still owns must not be freed; leaking it is the safe choice.
            if (!inFlight())
                libusb_free_transfer(transfer_);
        }
        // The interface is released last, once the transfer no longer needs it.
        libusb_release_interface(handle_, interfaceNumber_);
    }

    PlatformCode prepareAsync(Completion onCompletion) override
    {
        // One transfer is allocated here and reused by every later submitAsyncRead.
        transfer_ = libusb_alloc_transfer(0);
        if (!transfer_)
            return tool::kCodeNoMemory;
        onCompletion_ = std::move(onCompletion);
        return tool::kCodeSuccess;
    }

    PlatformCode submitAsyncRead(std::size_t length) override
    {
        if (!transfer_)
            return tool::kCodeBadArgument;
        // Zeroed so that bytes beyond a short read never hold an earlier read's data.
        buffer_.fill(0);
        // The requested length is clamped to the 128-byte buffer. Timeout 0 means libusb waits
        // with no time limit.
        libusb_fill_interrupt_transfer(transfer_, handle_, endpoint_, buffer_.data(),
                                       int(std::min(length, buffer_.size())),
                                       &LibusbInterruptPipe::onTransferDone, this, 0);
        {
            // The flags are reset before submitting, because the callback may run on another
            // thread as soon as the transfer is submitted.
            std::lock_guard lock(resultMutex_);
            inFlight_ = true;
            done_ = false;
            libusbCompleted_ = 0;
        }
        const int error = libusb_submit_transfer(transfer_);
        // A refused submit never calls back, so inFlight_ is cleared here instead.
        if (error != LIBUSB_SUCCESS) {
            std::lock_guard lock(resultMutex_);
            inFlight_ = false;
        }
        return platformCodeFromLibusbError(error);
    }

    void runEvents(int timeoutMs) override
    {
        // Returns once one completion has been delivered or the timeout has passed. A completion
        // already recorded is delivered without handling any events, so a timeoutMs of 0 still
        // delivers it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (deliverDone())
                return;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            // libusbCompleted_ lets libusb end this wait early once the callback sets it.
            handleEventsFor(int(left.count()));
        }
    }

    void abortAsyncRead() override
    {
        // Cancelling only asks libusb. The callback still runs later with a cancelled status, and
        // a later runEvents delivers it.
        if (transfer_ && inFlight())
            libusb_cancel_transfer(transfer_);
    }

    UsbReadResult readSync(std::size_t length, int timeoutMs) override
    {
        UsbReadResult result;
        result.bytes.assign(length, 0);
        int transferred = 0;
        const int error = libusb_interrupt_transfer(handle_, endpoint_, result.bytes.data(), int(length),
                                                    &transferred, unsigned(timeoutMs));
        result.code = platformCodeFromLibusbError(error);
        // On any error, a timeout included, the result carries no bytes even if transferred was
        // nonzero.
        result.bytes.resize(error == LIBUSB_SUCCESS ? std::size_t(transferred) : 0);
        return result;
    }

  private:
    // Runs on whichever thread is handling libusb events, so it only copies status and length
    // under the mutex. The completion itself runs later in deliverDone.
    static void LIBUSB_CALL onTransferDone(libusb_transfer *transfer)
    {
        auto *self = static_cast<LibusbInterruptPipe *>(transfer->user_data);
        std::lock_guard lock(self->resultMutex_);
        self->inFlight_ = false;
        self->done_ = true;
        self->doneStatus_ = transfer->status;
        self->doneLength_ = transfer->actual_length;
        // Setting libusb's completed flag makes the event handling in handleEventsFor return.
        self->libusbCompleted_ = 1;
    }

    bool inFlight()
    {
        std::lock_guard lock(resultMutex_);
        return inFlight_;
    }

    void handleEventsFor(int milliseconds)
    {
        // Splits milliseconds into seconds and microseconds, so 1250 ms gives {1, 250000}.
        timeval slice{milliseconds / 1000, (milliseconds % 1000) * 1000};
        libusb_handle_events_timeout_completed(context_, &slice, &libusbCompleted_);
    }

    // Calls the completion of a finished read on this thread.
    bool deliverDone()
    {
        int status = 0;
        int length = 0;
        {
            std::lock_guard lock(resultMutex_);
            if (!done_)
                return false;
            done_ = false;
            status = doneStatus_;
            length = doneLength_;
        }
        // A negative length counts as 0, and anything beyond the buffer is cut to 128 bytes.
        const std::size_t received = std::min(std::size_t(std::max(length, 0)), buffer_.size());
        // The completion runs outside the lock, so it can submit the next read without deadlocking
        // on resultMutex_.
        if (onCompletion_)
            onCompletion_(platformCodeFromTransferStatus(status), std::span(buffer_.data(), received));
        return true;
    }

    libusb_context *context_;
    libusb_device_handle *handle_;
    const std::uint8_t interfaceNumber_;
    const std::uint8_t endpoint_;
    libusb_transfer *transfer_ = nullptr;
    Completion onCompletion_;
    std::array<std::uint8_t, kReceiveBufferSize> buffer_{};

    std::mutex resultMutex_; // guards inFlight_, done_, doneStatus_, doneLength_
    bool inFlight_ = false;
    bool done_ = false;
    int doneStatus_ = 0;
    int doneLength_ = 0;
    int libusbCompleted_ = 0; // libusb's own wake-up flag for the event loop
};

// Control requests from the main thread; claimInterruptPipe from the reader thread (libusb handles
// are thread-safe for this).
class LibusbDevice final : public UsbDevice
{
  public:
    LibusbDevice(libusb_context *context, libusb_device_handle *handle, UsbDeviceAddress address)
        : context_(context), handle_(handle), address_(std::move(address))
    {
    }
    ~LibusbDevice() override { libusb_close(handle_); }

    const UsbDeviceAddress &address() const override { return address_; }

    PlatformCode readInterfaces(std::vector<UsbInterfaceInfo> &interfaces) override
    {
        libusb_config_descriptor *config = nullptr;
        // Reads the active configuration. Every alternate setting of every interface becomes its
        // own entry, so one interface number can appear more than once.
        const int error = libusb_get_active_config_descriptor(libusb_get_device(handle_), &config);
        if (error != LIBUSB_SUCCESS)
            return platformCodeFromLibusbError(error);
        interfaces.clear();
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface &group = config->interface[i];
            for (int a = 0; a < group.num_altsetting; ++a) {
                const libusb_interface_descriptor &d = group.altsetting[a];
                UsbInterfaceInfo info;
                info.number = d.bInterfaceNumber;
                info.alternateSetting = d.bAlternateSetting;
                info.interfaceClass = d.bInterfaceClass;
                info.interfaceSubClass = d.bInterfaceSubClass;
                info.interfaceProtocol = d.bInterfaceProtocol;
                for (int e = 0; e < d.bNumEndpoints; ++e)
                    info.endpoints.push_back({d.endpoint[e].bEndpointAddress, d.endpoint[e].bmAttributes,
                                              d.endpoint[e].wMaxPacketSize});
                if (d.extra && d.extra_length > 0)
                    info.classSpecific.assign(d.extra, d.extra + d.extra_length);
                interfaces.push_back(std::move(info));
            }
        }
        // Freed only after everything has been copied, so nothing in interfaces points into the
        // descriptor.
        libusb_free_config_descriptor(config);
        return tool::kCodeSuccess;
    }

    bool kernelDriverActive(std::uint8_t interfaceNumber) override
    {
        // Only 1 means a kernel driver is active; 0 and libusb errors both read as false.
        return libusb_kernel_driver_active(handle_, interfaceNumber) == 1;
    }

    UsbReadResult controlIn(const UsbControlRequest &request, int timeoutMs) override
    {
        UsbReadResult result;
        result.bytes.assign(request.length, 0);
        const int answer =
            libusb_control_transfer(handle_, request.requestType, request.request, request.value,
                                    request.index, result.bytes.data(), request.length, unsigned(timeoutMs));
        // A negative answer is a libusb error. Any other answer is the byte count, and the buffer
        // is shrunk to it.
        if (answer < 0) {
            result.code = platformCodeFromLibusbError(answer);
            result.bytes.clear();
        } else {
            result.bytes.resize(std::size_t(answer));
        }
        return result;
    }

    Opened<InterruptPipe> claimInterruptPipe(std::uint8_t interfaceNumber, std::uint8_t endpointAddress,
                                             std::uint16_t) override
    {
        // The interface is claimed here and released again by the pipe's destructor.
        const int error = libusb_claim_interface(handle_, interfaceNumber);
        if (error != LIBUSB_SUCCESS)
            return {nullptr, platformCodeFromLibusbError(error)};
        return {std::make_unique<LibusbInterruptPipe>(context_, handle_, interfaceNumber, endpointAddress),
                tool::kCodeSuccess};
    }

  private:
    libusb_context *context_;
    libusb_device_handle *handle_;
    const UsbDeviceAddress address_;
};

} // namespace

LibusbBus::LibusbBus()
{
    // A failed init leaves context_ null, and listDevices then reports not found.
    if (libusb_init(&context_) != LIBUSB_SUCCESS)
        context_ = nullptr;
}

LibusbBus::~LibusbBus()
{
    releaseList();
    if (context_)
        libusb_exit(context_);
}

void LibusbBus::releaseList()
{
    // Passing 1 unreferences the devices as the list is freed.
    if (list_)
        libusb_free_device_list(list_, 1);
    list_ = nullptr;
    entries_.clear();
}

PlatformCode LibusbBus::listDevices(std::vector<UsbDeviceEntry> &devices)
{
    // Each call drops the previous list, so indexes from an earlier listing no longer apply.
    releaseList();
    devices.clear();
    if (!context_)
        return tool::kCodeNotFound; // no USB subsystem on this machine
    const ssize_t count = libusb_get_device_list(context_, &list_);
    if (count < 0) {
        list_ = nullptr;
        return platformCodeFromLibusbError(int(count));
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device *device = list_[i];
        libusb_device_descriptor descriptor{};
        // A device whose descriptor cannot be read gets vendor and product 0. It still gets an
        // entry, which keeps entries_ aligned index by index with list_.
        if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
            std::memset(&descriptor, 0, sizeof descriptor);
        UsbDeviceEntry entry;
        entry.vendorId = descriptor.idVendor;
        entry.productId = descriptor.idProduct;
        entry.address.bus = libusb_get_bus_number(device);
        entry.address.deviceAddress = libusb_get_device_address(device);
        std::array<std::uint8_t, 8> ports{};
        // Up to 8 port numbers are read; a result of 0 or less leaves ports empty.
        const int depth = libusb_get_port_numbers(device, ports.data(), int(ports.size()));
        if (depth > 0)
            entry.address.ports.assign(ports.begin(), ports.begin() + depth);
        // The location id is derived from the bus and port path and is the value compared with
        // --location.
        entry.locationId =
            usbLocationID(entry.address.bus, entry.address.ports.data(), entry.address.ports.size());
        entries_.push_back(entry);
    }
    // The caller gets a copy, while entries_ stays behind for openDevice to look up addresses by
    // index.
    devices = entries_;
    return tool::kCodeSuccess;
}

Opened<UsbDevice> LibusbBus::openDevice(std::size_t index)
{
    // The index must come from the latest listDevices.
    if (!list_ || index >= entries_.size())
        return {nullptr, tool::kCodeBadArgument};
    libusb_device_handle *handle = nullptr;
    const int error = libusb_open(list_[index], &handle);
    if (error != LIBUSB_SUCCESS)
        return {nullptr, platformCodeFromLibusbError(error)};
    return {std::make_unique<LibusbDevice>(context_, handle, entries_[index].address), tool::kCodeSuccess};
}

} // namespace tarnel::buttons
