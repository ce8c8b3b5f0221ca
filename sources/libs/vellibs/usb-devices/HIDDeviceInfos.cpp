// The HID identity cache, empty at start.
#include "usb-devices/HIDDeviceInfos.h"

namespace Vel::VHL2
{

std::map<std::uint32_t, USBDeviceInfo> s_mapHIDDeviceInfos;
std::mutex s_csHIDDeviceInfos;

} // namespace Vel::VHL2
