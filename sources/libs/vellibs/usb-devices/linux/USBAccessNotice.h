// What a user is told when the system refuses the controller's device node.
#pragma once

struct libusb_device;

namespace Vel::VHL2::DETAIL
{

/// Called when opening pDevice answered LIBUSB_ERROR_ACCESS. For the Q7 R3 controller
/// (2E4A:4B60 and, in DFU mode, 2E4A:4B62) it says so on standard error with its ids, bus
/// and address and how to grant access (the udev rule, reloading the rules, replugging);
/// once per plugged device, since discovery tries again on every scan. Other devices are
/// left to the caller's general message.
void noteAccessDenied(libusb_device* pDevice);

} // namespace Vel::VHL2::DETAIL
