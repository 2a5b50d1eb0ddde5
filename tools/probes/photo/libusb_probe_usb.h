#pragma once
// The photo probe's USB access through libusb-1.0.

#include "tools/probes/photo/probe_usb.h"

namespace tarnel::probes
{

// Each opened device owns its own libusb context, so nothing of libusb outlives the device.
class LibusbProbeBus final : public ProbeUsbBus
{
  public:
    ProbeOpenResult openFirst(std::uint16_t vendorId, std::uint16_t productId) override;
};

} // namespace tarnel::probes
