#pragma once
// Platform error codes of the command-line tools. The application reacts to some of these numbers
// (a "Cannot open USB device" line ending in 0xe00002c5, 0xe00002c7 or 0xe00002f0 is retried), so the
// tools keep the numeric values the protocol has always printed, and map every libusb error and
// transfer status onto them in one place.

#include <cstdint>
#include <string>

namespace tarnel::tool
{

using PlatformCode = std::uint32_t;

constexpr PlatformCode kCodeSuccess = 0x00000000;
constexpr PlatformCode kCodeError = 0xe00002bc; // anything without a closer match
constexpr PlatformCode kCodeNoMemory = 0xe00002bd;
constexpr PlatformCode kCodeNoDevice = 0xe00002c0;      // the device went away
constexpr PlatformCode kCodeNotPrivileged = 0xe00002c1; // no permission on the device node
constexpr PlatformCode kCodeBadArgument = 0xe00002c2;
constexpr PlatformCode kCodeExclusiveAccess = 0xe00002c5; // busy: someone else holds it
constexpr PlatformCode kCodeUnsupported = 0xe00002c7;
constexpr PlatformCode kCodeIOError = 0xe00002ca;
constexpr PlatformCode kCodeTimeout = 0xe00002d6;
constexpr PlatformCode kCodeOverrun = 0xe00002e8;
constexpr PlatformCode kCodeAborted = 0xe00002eb; // interrupted or cancelled
constexpr PlatformCode kCodeNotFound = 0xe00002f0;
constexpr PlatformCode kCodePipeStalled = 0xe000404f;

// A libusb_error value (0 or negative). 0 maps to kCodeSuccess; LIBUSB_ERROR_NOT_FOUND, like a
// machine without any USB subsystem, to kCodeNotFound.
PlatformCode platformCodeFromLibusbError(int libusbError);

// A libusb_transfer_status value. LIBUSB_TRANSFER_COMPLETED maps to kCodeSuccess.
PlatformCode platformCodeFromTransferStatus(int transferStatus);

// An errno value from a driver ioctl or an input device read.
PlatformCode platformCodeFromErrno(int errnoValue);

// "0x%08x": eight lower-case hexadecimal digits, as every tool line prints a code.
std::string formatPlatformCode(PlatformCode code);

} // namespace tarnel::tool
