/*
 * Translates libusb error codes, libusb transfer statuses and errno values into the fixed platform
 * codes the tool lines print, and formats a code as text. Each translator is a plain switch that
 * sends any value it does not list to kCodeError, so a new or unexpected value still yields a
 * printable code.
 */
#include "tools/common/platform_code.h"

#include <cerrno>
#include <cstdio>
#include <libusb.h>

namespace tarnel::tool
{

PlatformCode platformCodeFromLibusbError(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_SUCCESS:
        return kCodeSuccess;
    case LIBUSB_ERROR_NOT_FOUND:
        // kCodeNotFound is one of the codes the application retries a "Cannot open USB device"
        // line for.
        return kCodeNotFound;
    case LIBUSB_ERROR_BUSY:
        // A busy device maps to kCodeExclusiveAccess, another of the codes the application
        // retries.
        return kCodeExclusiveAccess;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return kCodeUnsupported;
    case LIBUSB_ERROR_ACCESS:
        return kCodeNotPrivileged;
    case LIBUSB_ERROR_NO_DEVICE:
        return kCodeNoDevice;
    case LIBUSB_ERROR_INVALID_PARAM:
        return kCodeBadArgument;
    case LIBUSB_ERROR_TIMEOUT:
        return kCodeTimeout;
    case LIBUSB_ERROR_INTERRUPTED:
        // An interrupted call and a cancelled transfer both become kCodeAborted, the code an
        // aborted asynchronous read completes with.
        return kCodeAborted;
    case LIBUSB_ERROR_NO_MEM:
        return kCodeNoMemory;
    case LIBUSB_ERROR_PIPE:
        return kCodePipeStalled;
    case LIBUSB_ERROR_OVERFLOW:
        return kCodeOverrun;
    case LIBUSB_ERROR_IO:
        return kCodeIOError;
    default:
        return kCodeError;
    }
}

PlatformCode platformCodeFromTransferStatus(int transferStatus)
{
    switch (transferStatus) {
    // Transfer statuses are a separate enumeration from libusb_error values, so they need their
    // own switch rather than platformCodeFromLibusbError.
    case LIBUSB_TRANSFER_COMPLETED:
        return kCodeSuccess;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return kCodeTimeout;
    case LIBUSB_TRANSFER_CANCELLED:
        return kCodeAborted;
    case LIBUSB_TRANSFER_STALL:
        return kCodePipeStalled;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return kCodeNoDevice;
    case LIBUSB_TRANSFER_OVERFLOW:
        return kCodeOverrun;
    case LIBUSB_TRANSFER_ERROR:
        return kCodeIOError;
    default:
        return kCodeError;
    }
}

PlatformCode platformCodeFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return kCodeSuccess;
    // ENOENT and ENXIO both mean the node or device is absent, so both give kCodeNotFound.
    case ENOENT:
    case ENXIO:
        return kCodeNotFound;
    case EBUSY:
        return kCodeExclusiveAccess;
    // ENOTTY is what an ioctl the node does not support returns, so it counts as unsupported
    // alongside EOPNOTSUPP.
    case ENOTTY:
    case EOPNOTSUPP:
        return kCodeUnsupported;
    case EACCES:
    case EPERM:
        return kCodeNotPrivileged;
    case ENODEV:
        return kCodeNoDevice;
    case EINVAL:
        return kCodeBadArgument;
    case ETIMEDOUT:
        return kCodeTimeout;
    // EINTR, as from a read cut short by a stop signal, becomes kCodeAborted like a cancelled
    // transfer.
    case EINTR:
        return kCodeAborted;
    case ENOMEM:
        return kCodeNoMemory;
    case EPIPE:
        return kCodePipeStalled;
    case EOVERFLOW:
        return kCodeOverrun;
    case EIO:
        return kCodeIOError;
    default:
        return kCodeError;
    }
}

std::string formatPlatformCode(PlatformCode code)
{
    char text[16];
    // "0x" and eight digits plus the terminator take 11 of the 16 bytes; kCodeNotFound prints as
    // 0xe00002f0.
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(code));
    return text;
}

} // namespace tarnel::tool
