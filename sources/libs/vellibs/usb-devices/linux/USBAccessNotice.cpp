// The notice for a controller whose device node this user may not open.
#include "usb-devices/linux/USBAccessNotice.h"

#include "usb-devices/DFUDevice.h"
#include "usb-devices/USBDeviceDB.h"

#include <libusb.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace Vel::VHL2::DETAIL
{

void noteAccessDenied(libusb_device* pDevice)
{
    libusb_device_descriptor descriptor{};
    if (!pDevice || libusb_get_device_descriptor(pDevice, &descriptor) != LIBUSB_SUCCESS)
        return;
    // The controller's entry in the device table, in either of its modes.
    const USBDeviceFilter& controller = USBDeviceDB::PelmarSorvelQ7R3DFU;
    if (descriptor.idVendor != controller.uVendorID ||
        (descriptor.idProduct != controller.uProductID &&
         descriptor.idProduct != DFUDevice::dfuModeProductId(controller.uProductID)))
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
