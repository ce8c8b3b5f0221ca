// HID devices as discovery sees them: found and identified through the device registry.
#pragma once

namespace Vel::VHL2
{

/// Names the registry side of HID devices; its platform half reads a device's identity from
/// the registry and keeps it in the process-wide cache (usb-devices/HIDDeviceInfos.h).
class HIDDevice
{
public:
    class OSImpl;
};

} // namespace Vel::VHL2
