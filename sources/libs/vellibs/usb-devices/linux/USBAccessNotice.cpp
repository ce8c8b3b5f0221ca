// The notice for a controller whose device node this user may not open.
#include "usb-devices/linux/USBAccessNotice.h"

#include <libusb.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace Vel::VHL2::DETAIL
{

namespace
{
constexpr std::uint16_t kVendorId = 0x2E4A;
constexpr std::uint16_t kApplicationProductId = 0x4B60;
constexpr std::uint16_t kDFUProductId = 0x4B62;
} // namespace

void noteAccessDenied(libusb_device* pDevice)
{
    libusb_device_descriptor descriptor{};
    if (!pDevice || libusb_get_device_descriptor(pDevice, &descriptor) != LIBUSB_SUCCESS)
        return;
    if (descriptor.idVendor != kVendorId ||
        (descriptor.idProduct != kApplicationProductId && descriptor.idProduct != kDFUProductId))
        return;

    // Bus and address name one plug: a replug or a mode switch gets a new address, and is
    // worth saying again.
    static std::mutex s_mtx;
    static std::set<std::pair<unsigned, unsigned>> s_setReported;
    const unsigned uBus = libusb_get_bus_number(pDevice);
    const unsigned uAddress = libusb_get_device_address(pDevice);
    {
        std::lock_guard lock(s_mtx);
        if (!s_setReported.emplace(uBus, uAddress).second)
            return;
    }
    std::fprintf(stderr,
                 "USB device %04x:%04x (bus %03u, address %03u) cannot be opened: permission "
                 "denied.\n"
                 "  This user may not use the controller's device node. Install the udev rule\n"
                 "  70-pq7r3-updater.rules (make install does; see \"USB access\" in the "
                 "README),\n"
                 "  run: sudo udevadm control --reload-rules\n"
                 "  then unplug the controller and plug it in again.\n",
                 descriptor.idVendor, descriptor.idProduct, uBus, uAddress);
    std::fflush(stderr);
}

} // namespace Vel::VHL2::DETAIL
