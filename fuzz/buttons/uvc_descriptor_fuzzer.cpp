// The UVC descriptor walk over what a device reports: byte 0 is the entity looked for, byte 1
// the number of endpoints (low three bits) whose address and attributes follow in pairs, and
// the rest the video-control interface's class-specific descriptors.

#include "tools/buttons/uvc_descriptors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace tarnel::buttons;
    if (size < 2)
        return 0;
    const std::uint8_t entity = data[0];
    std::size_t endpointCount = data[1] & 0x07;
    std::size_t offset = 2;
    UsbInterfaceInfo interface;
    interface.interfaceClass = kVideoInterfaceClass;
    interface.interfaceSubClass = kVideoControlSubClass;
    for (; endpointCount > 0 && offset + 2 <= size; --endpointCount, offset += 2)
        interface.endpoints.push_back({data[offset], data[offset + 1], 16});
    interface.classSpecific.assign(data + offset, data + size);

    (void)isVideoControlInterface(interface);
    const UvcUnitKind kind = findUvcUnitKind(interface.classSpecific, entity);
    if (kind != UvcUnitKind::Missing && interface.classSpecific.size() < 4)
        std::abort(); // a unit needs at least a four-byte descriptor
    const std::size_t pipe = findInterruptInPipe(interface);
    if (pipe > interface.endpoints.size())
        std::abort();
    if (pipe > 0 && (interface.endpoints[pipe - 1].address & 0x80) == 0)
        std::abort(); // the pipe must be an IN endpoint
    return 0;
}
