// Devices bound to the vendor's USB-audio kernel driver: their identity record and its reader.
#pragma once

#include "usb-devices/USBDeviceInfo.h"
#include "usb-devices/USBDeviceOSHandle.h"

#include <cstddef>
#include <cstdint>

namespace Vel::VHL2
{

/// The driver's reply to its get-device-info call: 110 bytes in native byte order.
struct TolvikUSBDeviceInfo
{
    std::uint16_t uVendorID;
    std::uint16_t uProductID;
    char szSerialNumber[33]; ///< zero-terminated
    char szProductName[33];  ///< zero-terminated
    char szManufacturer[33]; ///< zero-terminated
    std::uint8_t uPadding;
    /// bcdDevice; 0 while the driver has not read the device yet.
    std::uint16_t uReleaseNumber;
    std::uint8_t aReserved[4];
};

static_assert(sizeof(TolvikUSBDeviceInfo) == 110);
static_assert(offsetof(TolvikUSBDeviceInfo, szSerialNumber) == 4);
static_assert(offsetof(TolvikUSBDeviceInfo, szProductName) == 37);
static_assert(offsetof(TolvikUSBDeviceInfo, szManufacturer) == 70);
static_assert(offsetof(TolvikUSBDeviceInfo, uReleaseNumber) == 104);
static_assert(offsetof(TolvikUSBDeviceInfo, aReserved) == 106);

/// A device of the vendor's USB-audio kernel driver, reached only through that driver. The
/// driver is not part of this system; where it is missing, nothing can be read (see
/// FX2DeviceOSImpl.h).
class FX2Device
{
public:
    class OSImpl;

    /// Ids and release (and with bWithStrings the three texts) from the driver's record;
    /// false when the driver cannot be reached or its call fails.
    static bool getDeviceInfoForOSHandle(const USBDeviceOSHandle& handle, USBDeviceInfo& info,
                                         bool bWithStrings);
};

} // namespace Vel::VHL2
