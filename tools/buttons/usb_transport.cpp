/*
 * Builds the usbfs path: bus 1, device 7 give /dev/bus/usb/001/007.
 */
#include "tools/buttons/usb_transport.h"

#include "tools/common/line_output.h"

namespace tarnel::buttons
{

std::string UsbDeviceAddress::usbfsNode() const
{
    return tool::formatText("/dev/bus/usb/%03u/%03u", unsigned(bus), unsigned(deviceAddress));
}

} // namespace tarnel::buttons
