/*
 * Classifies USB interfaces and endpoints, and walks a video-control interface's class-specific
 * descriptors to find what kind of entity a given id is.
 */
#include "tools/buttons/uvc_descriptors.h"

namespace tarnel::buttons
{
namespace
{

constexpr std::uint8_t kClassSpecificInterface = 0x24;
constexpr std::uint8_t kInputTerminal = 0x02;
constexpr std::uint8_t kEncodingUnit = 0x07;
constexpr std::uint8_t kProcessingUnit = 0x05;
constexpr std::uint8_t kExtensionUnit = 0x06;
constexpr std::uint8_t kTransferTypeMask = 0x03;
constexpr std::uint8_t kInterruptTransfer = 0x03;
constexpr std::uint8_t kDirectionIn = 0x80;

} // namespace

bool isVideoControlInterface(const UsbInterfaceInfo &interface)
{
    return interface.interfaceClass == kVideoInterfaceClass &&
           interface.interfaceSubClass == kVideoControlSubClass && interface.alternateSetting == 0;
}

UvcUnitKind findUvcUnitKind(std::span<const std::uint8_t> classSpecific, std::uint8_t entityId)
{
    std::size_t offset = 0;
    // Each descriptor starts with its length and its type, so two bytes are needed before either
    // can be read.
    while (offset + 2 <= classSpecific.size()) {
        const std::size_t length = classSpecific[offset];
        // A length below 2 would never move the offset forward, and one past the end would read
        // outside the span; either ends the walk as Missing.
        if (length < 2 || offset + length > classSpecific.size())
            break;
        const std::uint8_t type = classSpecific[offset + 1];
        if (type == kClassSpecificInterface && length >= 4) {
            const std::uint8_t subtype = classSpecific[offset + 2];
            // Terminals and units all carry their id in the fourth byte.
            if (subtype >= kInputTerminal && subtype <= kEncodingUnit &&
                classSpecific[offset + 3] == entityId) {
                if (subtype == kProcessingUnit)
                    return UvcUnitKind::ProcessingUnit;
                if (subtype == kExtensionUnit)
                    return UvcUnitKind::ExtensionUnit;
                return UvcUnitKind::Other;
            }
        }
        offset += length;
    }
    return UvcUnitKind::Missing;
}

std::size_t findInterruptInPipe(const UsbInterfaceInfo &interface)
{
    // Example: endpoints 0x02 (OUT) and 0x83 with attributes 0x03 give 2, the second position,
    // because 0x83 has bit 7 set and transfer type 3.
    for (std::size_t i = 0; i < interface.endpoints.size(); ++i) {
        const UsbEndpointInfo &endpoint = interface.endpoints[i];
        if ((endpoint.address & kDirectionIn) &&
            (endpoint.attributes & kTransferTypeMask) == kInterruptTransfer)
            return i + 1;
    }
    return 0;
}

} // namespace tarnel::buttons
