#include "tools/probes/photo/libusb_probe_usb.h"

#include "tools/probes/photo/libusb_descriptor_survey.h"

#include <algorithm>
#include <libusb.h>

namespace tarnel::probes
{

namespace
{

using tool::platformCodeFromLibusbError;

// Claims and releases happen on the probe's main thread; libusb's synchronous transfers are safe from
// the reader threads at once, each on its own endpoint.
class LibusbProbeDevice final : public ProbeUsbDevice
{
  public:
    LibusbProbeDevice(libusb_context *context, libusb_device_handle *handle)
        : context_(context), handle_(handle)
    {
    }
    ~LibusbProbeDevice() override
    {
        libusb_close(handle_);
        libusb_exit(context_);
    }

    ProbeInterfaceList listInterfaces() override
    {
        ProbeInterfaceList list;
        libusb_config_descriptor *config = nullptr;
        const int status = libusb_get_active_config_descriptor(libusb_get_device(handle_), &config);
        if (status != LIBUSB_SUCCESS) {
            list.code = platformCodeFromLibusbError(status);
            return list;
        }
        list.interfaces = interfacesFromConfigDescriptor(*config);
        libusb_free_config_descriptor(config);
        return list;
    }

    PlatformCode claimInterface(std::uint8_t interfaceNumber) override
    {
        // Automatic detaching stays off (libusb's default): an interface a kernel driver holds, like the
        // video interfaces under uvcvideo, fails with LIBUSB_ERROR_BUSY and keeps working for the camera.
        return platformCodeFromLibusbError(libusb_claim_interface(handle_, interfaceNumber));
    }

    void releaseInterface(std::uint8_t interfaceNumber) override
    {
        libusb_release_interface(handle_, interfaceNumber);
    }

    ProbeReadResult readInterrupt(std::uint8_t endpointAddress, std::span<std::uint8_t> buffer,
                                  ProbeReadTimeouts timeouts) override
    {
        // libusb has one time-out per transfer. The no-data bound is the one that keeps an idle endpoint
        // from holding its thread; it is always the shorter of the two. A transfer that ends by time-out
        // with bytes in it (packets of exactly maxPacket never end a 256-byte read early) still counts as
        // data.
        int transferred = 0;
        const int status = libusb_interrupt_transfer(
            handle_, endpointAddress, buffer.data(), static_cast<int>(buffer.size()), &transferred,
            static_cast<unsigned>(std::min(timeouts.noDataMs, timeouts.completionMs)));
        if (status == LIBUSB_ERROR_TIMEOUT && transferred > 0)
            return {tool::kCodeSuccess, static_cast<std::size_t>(transferred)};
        if (status != LIBUSB_SUCCESS)
            return {platformCodeFromLibusbError(status), 0};
        return {tool::kCodeSuccess, static_cast<std::size_t>(transferred)};
    }

  private:
    libusb_context *context_;
    libusb_device_handle *handle_;
};

} // namespace

std::vector<ProbeInterface> interfacesFromConfigDescriptor(const libusb_config_descriptor &config)
{
    std::vector<ProbeInterface> interfaces;
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface &entry = config.interface[i];
        if (entry.num_altsetting < 1)
            continue;
        // Alternate setting 0 is the one an interface has after claiming; the others need a request.
        const libusb_interface_descriptor &setting = entry.altsetting[0];
        ProbeInterface interface;
        interface.number = setting.bInterfaceNumber;
        interface.interfaceClass = setting.bInterfaceClass;
        interface.subclass = setting.bInterfaceSubClass;
        interface.protocol = setting.bInterfaceProtocol;
        for (int e = 0; e < setting.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor &endpoint = setting.endpoint[e];
            // High-bandwidth endpoints move up to three packets per microframe (bits 11-12).
            const unsigned base = endpoint.wMaxPacketSize & 0x7FF;
            const unsigned transactions = 1 + ((endpoint.wMaxPacketSize >> 11) & 0x3);
            interface.endpoints.push_back({endpoint.bEndpointAddress, endpoint.bmAttributes,
                                           static_cast<std::uint16_t>(base * transactions),
                                           endpoint.bInterval});
        }
        interfaces.push_back(std::move(interface));
    }
    return interfaces;
}

ProbeOpenResult LibusbProbeBus::openFirst(std::uint16_t vendorId, std::uint16_t productId)
{
    libusb_context *context = nullptr;
    // A machine without a USB subsystem (no usbfs) fails here: the same as no matching device.
    if (libusb_init(&context) != LIBUSB_SUCCESS)
        return {tool::kCodeNotFound, nullptr};

    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    if (count < 0) {
        libusb_exit(context);
        return {tool::kCodeNotFound, nullptr};
    }
    PlatformCode code = tool::kCodeNotFound;
    libusb_device_handle *handle = nullptr;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) != LIBUSB_SUCCESS)
            continue;
        if (descriptor.idVendor != vendorId || descriptor.idProduct != productId)
            continue;
        // The first match is the device; a second identical one is not looked at.
        code = platformCodeFromLibusbError(libusb_open(devices[i], &handle));
        break;
    }
    libusb_free_device_list(devices, 1);
    if (code != tool::kCodeSuccess || handle == nullptr) {
        libusb_exit(context);
        return {code == tool::kCodeSuccess ? tool::kCodeError : code, nullptr};
    }
    return {tool::kCodeSuccess, std::make_unique<LibusbProbeDevice>(context, handle)};
}

} // namespace tarnel::probes
