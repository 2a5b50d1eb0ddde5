#pragma once
// The real USB transport: libusb-1.0 with a context of the tool's own. Kernel drivers are never
// detached: detaching uvcvideo would stop the viewer's video.

#include "tools/buttons/usb_transport.h"

#include <vector>

struct libusb_context;
struct libusb_device;

namespace tarnel::buttons
{

// Lives on the main thread; the devices it opens keep its context alive only while it exists, so it
// is destroyed last.
class LibusbBus final : public UsbBus
{
  public:
    LibusbBus();
    ~LibusbBus() override;
    LibusbBus(const LibusbBus &) = delete;
    LibusbBus &operator=(const LibusbBus &) = delete;

    PlatformCode listDevices(std::vector<UsbDeviceEntry> &devices) override;
    Opened<UsbDevice> openDevice(std::size_t index) override;

  private:
    void releaseList();

    libusb_context *context_ = nullptr; // null when libusb found no USB subsystem
    libusb_device **list_ = nullptr;
    std::vector<UsbDeviceEntry> entries_;
};

} // namespace tarnel::buttons
