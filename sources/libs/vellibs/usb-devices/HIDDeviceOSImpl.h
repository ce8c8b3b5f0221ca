// The platform seam of HID devices: finding them and reading their identity from the
// device registry. linux/HIDDeviceOSImpl.h implements it on udev.
#pragma once

#include "usb-devices/HIDDevice.h"
#include "usb-devices/USBDeviceInfo.h"

#include <cstdint>
#include <vector>

namespace Vel::VHL2
{

/// A HID device's service is the service of the USB device it belongs to, so several HID
/// nodes of one device share one service. Both operations may be called from any thread.
class HIDDevice::OSImpl
{
public:
    /// Identity from the registry entry of the service's USB device, cached per service in
    /// `s_mapHIDDeviceInfos`: ids, release and the three texts (valid UTF-8 only). Absent or
    /// malformed entries leave their fields as they were. False when the service or its
    /// registry entry is unknown. Texts are always read; the bool is not used.
    static bool getHIDDeviceInfo(unsigned uService, USBDeviceInfo& info, bool bWithStrings);

    /// The services behind every HID node, each once, in the registry's order. Each carries
    /// one reference that the caller gives back.
    static std::vector<std::uint32_t> copyHIDServices();
};

} // namespace Vel::VHL2
