// HID devices on udev: hidraw nodes and the identity of the USB device behind each.
#pragma once

#include "usb-devices/HIDDevice.h"
#include "usb-devices/USBDeviceInfo.h"

#include <cstdint>
#include <vector>

struct udev_device;

namespace Vel::VHL2
{

/// A HID device's service is the service of the USB device its hidraw node belongs to (see
/// linux/USBServiceTable.h), so several hidraw nodes of one device share one service.
class HIDDevice::OSImpl
{
public:
    /// Identity from the udev attributes of the service's USB device, cached per service in
    /// `s_mapHIDDeviceInfos`: "idVendor", "idProduct", "bcdDevice" (hexadecimal) and
    /// "manufacturer", "product", "serial" (UTF-8). Absent or malformed attributes leave
    /// their fields as they were. False when the service or its udev device is unknown.
    /// Texts are always read; the bool is not used.
    static bool getHIDDeviceInfo(unsigned uService, USBDeviceInfo& info, bool bWithStrings);

    /// The services behind every hidraw node, each once, in udev's order. Each carries one
    /// reference that the caller gives back.
    static std::vector<std::uint32_t> copyHIDServices();
    /// The service behind one hidraw node, with one reference for the caller; 0 when the
    /// node does not belong to a USB device that libusb knows.
    static std::uint32_t copyServiceOfHIDRaw(udev_device* pHIDRaw);
};

} // namespace Vel::VHL2
