// The process-wide cache of HID device identities, shared by every discovery.
#pragma once

#include "usb-devices/USBDeviceInfo.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace Vel::VHL2
{

/// Identities of HID devices by service, read once from the device registry. Every look-up,
/// insertion and erasure happens under s_csHIDDeviceInfos; registry reads happen outside it.
extern std::map<std::uint32_t, USBDeviceInfo> s_mapHIDDeviceInfos;
extern std::mutex s_csHIDDeviceInfos;

} // namespace Vel::VHL2
