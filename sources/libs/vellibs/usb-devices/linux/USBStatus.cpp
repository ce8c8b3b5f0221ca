// The libusb error to status code mapping.
#include "usb-devices/linux/USBStatus.h"

#include <libusb.h>

namespace Vel::VHL2::DETAIL
{

// A count of transferred bytes is folded into success, so a caller that needs the length reads it
// from iResult itself: 18 gives 0, while LIBUSB_ERROR_TIMEOUT gives 0xE0004051.
USBDevice::Status statusFromLibusbResult(int iResult)
{
    if (iResult >= 0)
        return USBDevice::kStatusSuccess;
    // Only negative values get here. An error without a case of its own, such as
    // LIBUSB_ERROR_OTHER, takes the default and becomes the general error.
    switch (iResult)
    {
    case LIBUSB_ERROR_TIMEOUT:
        return 0xE0004051; // transaction timed out
    case LIBUSB_ERROR_PIPE:
        return 0xE000404F; // pipe has stalled
    case LIBUSB_ERROR_NO_DEVICE:
        return 0xE00002C0;
    case LIBUSB_ERROR_ACCESS:
        return 0xE00002C1;
    case LIBUSB_ERROR_BUSY:
        return 0xE00002D5;
    case LIBUSB_ERROR_OVERFLOW:
        return 0xE00002E8;
    case LIBUSB_ERROR_IO:
        return 0xE00002CA;
    case LIBUSB_ERROR_INVALID_PARAM:
        return 0xE00002C2;
    case LIBUSB_ERROR_NO_MEM:
        return 0xE00002BD;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return 0xE00002C7;
    case LIBUSB_ERROR_INTERRUPTED:
        return 0xE00002EB;
    case LIBUSB_ERROR_NOT_FOUND:
        return 0xE00002F0;
    default:
        return 0xE00002BC; // general error
    }
}

} // namespace Vel::VHL2::DETAIL
