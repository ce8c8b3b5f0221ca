// The kernel-driver half of FX2Device: the driver's user client behind a replaceable seam.
#pragma once

#include "usb-devices/FX2DeviceOSImpl.h"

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

} // namespace Vel::VHL2
