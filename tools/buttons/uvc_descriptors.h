#pragma once
// Reading the microscope's USB Video Class descriptors.

#include "tools/buttons/usb_transport.h"

#include <cstdint>
#include <span>

namespace tarnel::buttons
{

constexpr std::uint8_t kVideoInterfaceClass = 14;
constexpr std::uint8_t kVideoControlSubClass = 1;

enum class UvcUnitKind { Missing, ProcessingUnit, ExtensionUnit, Other };

// Interface class 14 (video), subclass 1 (video control), alternate setting 0.
bool isVideoControlInterface(const UsbInterfaceInfo &interface);

// What the entity with the given id is, from a video-control interface's class-specific
// descriptors. Truncated or malformed descriptors end the walk.
UvcUnitKind findUvcUnitKind(std::span<const std::uint8_t> classSpecific, std::uint8_t entityId);

// The first interrupt IN endpoint of the interface: its 1-based position as the pipe index, or 0.
std::size_t findInterruptInPipe(const UsbInterfaceInfo &interface);

} // namespace tarnel::buttons
