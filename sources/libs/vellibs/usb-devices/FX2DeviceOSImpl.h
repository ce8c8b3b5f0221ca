// The platform seam of FX2Device: the call into the vendor's driver and its retries.
// linux/FX2DeviceOSImpl.h implements it.
#pragma once

#include "usb-devices/FX2Device.h"

namespace Vel::VHL2
{

/// Platform half of `FX2Device`: only the driver call and its retries.
class FX2Device::OSImpl
{
public:
    /// Reads the record over an open connection. A driver that has not read its device yet
    /// answers release 0: the call is repeated up to 3 times after pauses of 100, 200 and
    /// 300 ms, and a record still at release 0 is then used as it is (true). False when a call
    /// fails. Blocks the calling thread for the pauses.
    static bool getTolvikUSBDeviceInfo(unsigned uConnection, TolvikUSBDeviceInfo& record);
};

} // namespace Vel::VHL2
