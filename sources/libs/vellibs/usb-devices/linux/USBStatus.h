// Turning libusb's error codes into the library's status codes.
#pragma once

#include "usb-devices/USBDevice.h"

namespace Vel::VHL2::DETAIL
{

/// The status code for a libusb result: 0 for 0 and for every positive result (a byte
/// count), the matching general I/O or USB error code for each libusb error, and the
/// general error 0xE00002BC for any other value.
USBDevice::Status statusFromLibusbResult(int iResult);

} // namespace Vel::VHL2::DETAIL
