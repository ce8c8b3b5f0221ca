// HID devices on udev: hidraw nodes and the identity of the USB device behind each.
#pragma once

#include "usb-devices/HIDDeviceOSImpl.h"

#include <cstdint>

struct udev_device;

namespace Vel::VHL2::DETAIL
{

// `HIDDevice::OSImpl` reads the udev attributes "idVendor", "idProduct", "bcdDevice"
// (hexadecimal) and "manufacturer", "product", "serial" of the hidraw node's USB parent;
// services are those of linux/USBServiceTable.h.

/// The service behind one hidraw node, with one reference for the caller; 0 when the node
/// does not belong to a USB device that libusb knows.
std::uint32_t copyServiceOfHIDRaw(udev_device* pHIDRaw);

} // namespace Vel::VHL2::DETAIL
