// The service table: ids, their reference counts and the libusb references behind them.
#include "usb-devices/linux/USBServiceTable.h"

#include "usb-devices/linux/USBContext.h"

#include <libusb.h>

#include <map>
#include <mutex>

namespace Vel::VHL2::DETAIL
{

namespace
{

struct Entry
{
    libusb_device* pDevice;
    std::uint32_t uReferences;
};

// Ids count up from 1 and skip 0 and ids still in use when they wrap.
std::mutex s_mtxServices;
std::map<std::uint32_t, Entry> s_mapServices;
std::uint32_t s_uLastService = 0;

std::uint32_t nextFreeServiceLocked()
{
    do
    {
        ++s_uLastService;
    } while (s_uLastService == 0 || s_mapServices.count(s_uLastService) != 0);
    return s_uLastService;
}

} // namespace

std::uint32_t USBServiceTable::registerDevice(libusb_device* pDevice)
{
    if (!pDevice)
        return 0;
    std::lock_guard<std::mutex> lock(s_mtxServices);
    for (auto& [uService, entry] : s_mapServices)
    {
        if (entry.pDevice == pDevice)
        {
            ++entry.uReferences;
            return uService;
        }
    }
    const std::uint32_t uService = nextFreeServiceLocked();
    s_mapServices.emplace(uService, Entry{libusb_ref_device(pDevice), 1});
    return uService;
}

std::uint32_t USBServiceTable::registerDeviceAt(std::uint8_t uBusNumber, std::uint8_t uAddress)
{
    libusb_context* pContext = usbContext();
    if (!pContext)
        return 0;
    libusb_device** ppList = nullptr;
    const ssize_t iCount = libusb_get_device_list(pContext, &ppList);
    if (iCount < 0)
        return 0;
    std::uint32_t uService = 0;
    for (ssize_t i = 0; i < iCount && uService == 0; ++i)
    {
        if (libusb_get_bus_number(ppList[i]) == uBusNumber &&
            libusb_get_device_address(ppList[i]) == uAddress)
            uService = registerDevice(ppList[i]);
    }
    libusb_free_device_list(ppList, 1);
    return uService;
}

bool USBServiceTable::retain(std::uint32_t uService)
{
    std::lock_guard<std::mutex> lock(s_mtxServices);
    auto it = s_mapServices.find(uService);
    if (it == s_mapServices.end())
        return false;
    ++it->second.uReferences;
    return true;
}

void USBServiceTable::release(std::uint32_t uService)
{
    libusb_device* pDropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_mtxServices);
        auto it = s_mapServices.find(uService);
        if (it == s_mapServices.end())
            return;
        if (--it->second.uReferences == 0)
        {
            pDropped = it->second.pDevice;
            s_mapServices.erase(it);
        }
    }
    // Outside our lock: the last libusb reference frees the device inside libusb.
    if (pDropped)
        libusb_unref_device(pDropped);
}

libusb_device* USBServiceTable::copyDevice(std::uint32_t uService)
{
    std::lock_guard<std::mutex> lock(s_mtxServices);
    auto it = s_mapServices.find(uService);
    return it == s_mapServices.end() ? nullptr : libusb_ref_device(it->second.pDevice);
}

std::uint32_t USBServiceTable::referenceCount(std::uint32_t uService)
{
    std::lock_guard<std::mutex> lock(s_mtxServices);
    auto it = s_mapServices.find(uService);
    return it == s_mapServices.end() ? 0 : it->second.uReferences;
}

} // namespace Vel::VHL2::DETAIL
