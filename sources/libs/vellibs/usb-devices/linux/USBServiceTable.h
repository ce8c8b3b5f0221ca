// The process-wide table that turns libusb devices into 32-bit services.
#pragma once

#include <cstdint>

struct libusb_device;

namespace Vel::VHL2::DETAIL
{

/// Services are this platform's registry handles (`USBDeviceOSHandle::uService`): small
/// non-zero ids, each naming one `libusb_device`. A service is reference-counted like a
/// registry object: every `registerDevice`, `registerDeviceAt` and successful `retain`
/// adds one reference that its owner gives back with `release`; the last release drops the
/// entry. While an entry exists the table holds one libusb reference on its device, so the
/// device stays valid after an unplug (requests on it then fail with "no such device").
/// A device registered again while its entry exists gets the same service back, so a
/// service names one plug of one device. 0 is never a service. All operations are
/// thread-safe.
///
/// Discovery registers every device it reports; HID devices register the USB device their
/// hidraw node belongs to (`registerDeviceAt` with the parent's bus number and address).
class USBServiceTable
{
public:
    /// The service of pDevice with one more reference for the caller; 0 for null.
    /// The caller's own libusb reference on pDevice is not taken over.
    static std::uint32_t registerDevice(libusb_device* pDevice);
    /// The service of the device at this bus number and address on the process's context,
    /// with one more reference for the caller; 0 when no such device is attached.
    static std::uint32_t registerDeviceAt(std::uint8_t uBusNumber, std::uint8_t uAddress);
    /// One more reference; false (and nothing changes) for a service not in the table.
    static bool retain(std::uint32_t uService);
    /// Gives back one reference; unknown services and 0 are ignored.
    static void release(std::uint32_t uService);
    /// The service's device with a new libusb reference that the caller drops with
    /// `libusb_unref_device`; null for a service not in the table.
    static libusb_device* copyDevice(std::uint32_t uService);
    /// How many references the service has; 0 when it is not in the table.
    static std::uint32_t referenceCount(std::uint32_t uService);
};

} // namespace Vel::VHL2::DETAIL
