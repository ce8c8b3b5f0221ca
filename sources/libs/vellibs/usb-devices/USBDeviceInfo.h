// What the library knows of one USB device: its ids, release and texts.
#pragma once

#include <cstdint>
#include <string>

namespace Vel::VHL2
{

/// Identity of one device as read from its device descriptor and string descriptors.
/// A new record has all numbers 0 and all texts empty.
struct USBDeviceInfo
{
    std::uint16_t uVendorID = 0;  ///< idVendor
    std::uint16_t uProductID = 0; ///< idProduct
    /// bcdDevice, binary-coded decimal as the device reports it.
    std::uint16_t uReleaseNumber = 0;
    std::string strManufacturer; ///< UTF-8; empty when the device has none
    std::string strProduct;      ///< UTF-8; empty when the device has none
    std::string strSerialNumber; ///< UTF-8; empty when the device has none
};

} // namespace Vel::VHL2
