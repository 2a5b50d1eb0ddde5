#pragma once
// What the photo probe reads from a configuration descriptor: alternate setting 0 of every interface,
// with its endpoints in descriptor order.

#include "tools/probes/photo/probe_usb.h"

#include <libusb.h>
#include <vector>

namespace tarnel::probes
{

std::vector<ProbeInterface> interfacesFromConfigDescriptor(const libusb_config_descriptor &config);

} // namespace tarnel::probes
