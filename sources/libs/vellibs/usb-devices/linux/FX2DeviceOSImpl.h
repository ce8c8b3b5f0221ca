// The kernel-driver half of FX2Device: the driver's user client behind a replaceable seam.
#pragma once

#include "usb-devices/FX2Device.h"

#include <atomic>

namespace Vel::VHL2
{

namespace DETAIL
{

/// How the vendor's driver is reached. Linux has no such driver, so the defaults refuse to
/// open a connection and nothing else is called; tests install a driver of their own.
/// Swap it only while no discovery runs.
struct TolvikDriver
{
    /// Opens the driver's user client for a service; false when there is none.
    bool (*pfnOpen)(unsigned uService, unsigned& uConnection);
    /// The get-device-info method: fills the whole record; 0 on success, otherwise the
    /// driver's failure code.
    unsigned (*pfnGetDeviceInfo)(unsigned uConnection, TolvikUSBDeviceInfo& record);
    void (*pfnClose)(unsigned uConnection);
};

extern std::atomic<const TolvikDriver*> s_pTolvikDriver;
const TolvikDriver& defaultTolvikDriver();

} // namespace DETAIL

/// Platform half of `FX2Device`: only the driver call and its retries.
class FX2Device::OSImpl
{
public:
    /// Reads the record over an open connection. A driver that has not read its device yet
    /// answers release 0: the call is repeated up to 3 times after pauses of 100, 200 and
    /// 300 ms, and a record still at release 0 is then used as it is (true). False when a call
    /// fails.
    static bool getTolvikUSBDeviceInfo(unsigned uConnection, TolvikUSBDeviceInfo& record);
};

} // namespace Vel::VHL2
