// HID identities from udev: the hidraw nodes' USB parents and their attributes.
#include "usb-devices/linux/HIDDeviceOSImpl.h"

#include "gp/linux/UdevRef.h"
#include "usb-devices/HIDDeviceInfos.h"
#include "usb-devices/linux/USBServiceTable.h"

#include <boost/locale/encoding_utf.hpp>
#include <libusb.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace Vel::VHL2
{

namespace
{

using GP::DETAIL::UniqueUdev;
using GP::DETAIL::UniqueUdevDevice;
using GP::DETAIL::UniqueUdevEnumerate;

// Links HID devices to services through udev, in both directions. copyHIDServices walks the hidraw
// nodes and has copyServiceOfHIDRaw turn each into the service of its USB parent, found by bus
// number and address. getHIDDeviceInfo starts from a service, asks libusb for bus and address,
// finds the udev device there and reads its attributes. Its results are kept in
// s_mapHIDDeviceInfos under s_csHIDDeviceInfos. Services handed out carry one reference that the
// receiver must release.
std::string_view trimmed(const char* psz)
{
    std::string_view str(psz);
    // A trailing newline left in place would stop from_chars before the end and make a good number
    // count as malformed.
    while (!str.empty() && (str.back() == '\n' || str.back() == ' '))
        str.remove_suffix(1);
    return str;
}

// A number attribute in base uBase that fits in uMax; nothing when absent or malformed.
std::optional<unsigned> numberAttribute(udev_device* pDevice, const char* pszName, int iBase,
                                        unsigned uMax)
{
    const char* psz = udev_device_get_sysattr_value(pDevice, pszName);
    if (!psz)
        return std::nullopt;
    const std::string_view str = trimmed(psz);
    unsigned uValue = 0;
    const auto [pEnd, ec] = std::from_chars(str.data(), str.data() + str.size(), uValue, iBase);
    // The whole text must be consumed. In base 16 "2e4a" gives 11850, while "1.10" stops at the
    // dot and gives nothing; in base 10 with uMax 0xFF, "300" is refused as too large.
    if (str.empty() || ec != std::errc() || pEnd != str.data() + str.size() || uValue > uMax)
        return std::nullopt;
    return uValue;
}

// An absent or malformed attribute leaves uField as the caller had it.
void readHexAttribute(udev_device* pDevice, const char* pszName, std::uint16_t& uField)
{
    if (const auto uValue = numberAttribute(pDevice, pszName, 16, 0xFFFF))
        uField = static_cast<std::uint16_t>(*uValue);
}

// Text attributes must be valid UTF-8; anything else counts as malformed.
void readTextAttribute(udev_device* pDevice, const char* pszName, std::string& strField)
{
    const char* psz = udev_device_get_sysattr_value(pDevice, pszName);
    if (!psz)
        return;
    const std::string_view str = trimmed(psz);
    try
    {
        (void)boost::locale::conv::utf_to_utf<char32_t>(str.data(), str.data() + str.size(),
                                                        boost::locale::conv::stop);
    }
    catch (const boost::locale::conv::conversion_error&)
    {
        return;
    }
    strField.assign(str);
}

// The usb_device with this bus number and address, or null.
UniqueUdevDevice newUSBDeviceAt(udev* pUdev, unsigned uBus, unsigned uAddress)
{
    const UniqueUdevEnumerate enumerate(udev_enumerate_new(pUdev));
    if (!enumerate)
        return nullptr;
    udev_enumerate_add_match_subsystem(enumerate.get(), "usb");
    // The "usb" subsystem also lists the interfaces of each device; this property keeps only whole
    // devices.
    udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_device");
    if (udev_enumerate_scan_devices(enumerate.get()) < 0)
        return nullptr;
    udev_list_entry* pEntry = nullptr;
    udev_list_entry_foreach(pEntry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        UniqueUdevDevice device(
            udev_device_new_from_syspath(pUdev, udev_list_entry_get_name(pEntry)));
        if (!device)
            continue;
        // An empty optional compares unequal to any number, so a device lacking either attribute
        // is passed over.
        if (numberAttribute(device.get(), "busnum", 10, 0xFF) == uBus &&
            numberAttribute(device.get(), "devnum", 10, 0xFF) == uAddress)
            return device;
    }
    return nullptr;
}

} // namespace

// The cache lock is held only for the lookup and for the store, not during the slow udev reads
// between them. Each false return comes before info is touched. The unnamed flag has no effect:
// texts are read regardless, so a cached record serves later callers whatever they ask for.
bool HIDDevice::OSImpl::getHIDDeviceInfo(unsigned uService, USBDeviceInfo& info, bool)
{
    {
        std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
        auto it = s_mapHIDDeviceInfos.find(uService);
        if (it != s_mapHIDDeviceInfos.end())
        {
            info = it->second;
            return true;
        }
    }

    libusb_device* pUSBDevice = DETAIL::USBServiceTable::copyDevice(uService);
    if (!pUSBDevice)
        return false;
    const unsigned uBus = libusb_get_bus_number(pUSBDevice);
    const unsigned uAddress = libusb_get_device_address(pUSBDevice);
    // The reference from copyDevice is needed only until both numbers are read; the udev search
    // works from the numbers alone.
    libusb_unref_device(pUSBDevice);

    const UniqueUdev context(udev_new());
    if (!context)
        return false;
    const UniqueUdevDevice device = newUSBDeviceAt(context.get(), uBus, uAddress);
    if (!device)
        return false;
    readHexAttribute(device.get(), "idVendor", info.uVendorID);
    readHexAttribute(device.get(), "idProduct", info.uProductID);
    readHexAttribute(device.get(), "bcdDevice", info.uReleaseNumber);
    readTextAttribute(device.get(), "manufacturer", info.strManufacturer);
    readTextAttribute(device.get(), "product", info.strProduct);
    readTextAttribute(device.get(), "serial", info.strSerialNumber);

    std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
    s_mapHIDDeviceInfos[uService] = info; // another thread's read of the same device loses
    return true;
}

std::uint32_t DETAIL::copyServiceOfHIDRaw(udev_device* pHIDRaw)
{
    // Owned by the hidraw device.
    udev_device* pParent =
        udev_device_get_parent_with_subsystem_devtype(pHIDRaw, "usb", "usb_device");
    if (!pParent)
        return 0; // a HID device on another bus (Bluetooth, I2C)
    const auto uBus = numberAttribute(pParent, "busnum", 10, 0xFF);
    const auto uAddress = numberAttribute(pParent, "devnum", 10, 0xFF);
    // Both values were limited to 0xFF above, so the casts to eight bits below lose nothing.
    if (!uBus || !uAddress)
        return 0;
    // 0 when the device is not (or no longer) on libusb's bus.
    return DETAIL::USBServiceTable::registerDeviceAt(static_cast<std::uint8_t>(*uBus),
                                                     static_cast<std::uint8_t>(*uAddress));
}

// A failure of udev yields an empty list, the same answer as having no HID devices.
std::vector<std::uint32_t> HIDDevice::OSImpl::copyHIDServices()
{
    std::vector<std::uint32_t> collServices;
    const UniqueUdev context(udev_new());
    if (!context)
        return collServices;
    const UniqueUdevEnumerate enumerate(udev_enumerate_new(context.get()));
    if (!enumerate)
        return collServices;
    udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw");
    if (udev_enumerate_scan_devices(enumerate.get()) < 0)
        return collServices;
    udev_list_entry* pEntry = nullptr;
    udev_list_entry_foreach(pEntry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        const UniqueUdevDevice hidraw(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(pEntry)));
        // A node can vanish between the scan and this lookup; it is skipped and the others are
        // still listed.
        if (!hidraw)
            continue;
        const std::uint32_t uService = DETAIL::copyServiceOfHIDRaw(hidraw.get());
        if (uService == 0)
            continue;
        // A device with two hidraw nodes yields its service twice, say 5 and 5. The second
        // reference is given back, so the list holds 5 once with exactly one reference.
        if (std::find(collServices.begin(), collServices.end(), uService) != collServices.end())
            DETAIL::USBServiceTable::release(uService); // another interface of the same device
        else
            collServices.push_back(uService);
    }
    return collServices;
}

} // namespace Vel::VHL2
