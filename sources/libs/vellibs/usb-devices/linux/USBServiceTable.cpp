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
struct Table
{
    std::mutex mtx;
    std::map<std::uint32_t, Entry> mapServices;
    std::uint32_t uLastService = 0;
};

// Made on first use and never destroyed, like the libusb context: a detached flashing thread
// may still give its service back while the process exits.
Table& table()
{
    static Table* s_pTable = new Table();
    return *s_pTable;
}

std::uint32_t nextFreeServiceLocked(Table& services)
{
    do
    {
        ++services.uLastService;
    } while (services.uLastService == 0 || services.mapServices.count(services.uLastService) != 0);
    return services.uLastService;
}

} // namespace

std::uint32_t USBServiceTable::registerDevice(libusb_device* pDevice)
{
    if (!pDevice)
        return 0;
    Table& services = table();
    std::lock_guard<std::mutex> lock(services.mtx);
    for (auto& [uService, entry] : services.mapServices)
    {
        if (entry.pDevice == pDevice)
        {
            ++entry.uReferences;
            return uService;
        }
    }
    const std::uint32_t uService = nextFreeServiceLocked(services);
    services.mapServices.emplace(uService, Entry{libusb_ref_device(pDevice), 1});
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
    Table& services = table();
    std::lock_guard<std::mutex> lock(services.mtx);
    auto it = services.mapServices.find(uService);
    if (it == services.mapServices.end())
        return false;
    ++it->second.uReferences;
    return true;
}

void USBServiceTable::release(std::uint32_t uService)
{
    libusb_device* pDropped = nullptr;
    {
        Table& services = table();
        std::lock_guard<std::mutex> lock(services.mtx);
        auto it = services.mapServices.find(uService);
        if (it == services.mapServices.end())
            return;
        if (--it->second.uReferences == 0)
        {
            pDropped = it->second.pDevice;
            services.mapServices.erase(it);
        }
    }
    // Outside our lock: the last libusb reference frees the device inside libusb.
    if (pDropped)
        libusb_unref_device(pDropped);
}

libusb_device* USBServiceTable::copyDevice(std::uint32_t uService)
{
    Table& services = table();
    std::lock_guard<std::mutex> lock(services.mtx);
    auto it = services.mapServices.find(uService);
    return it == services.mapServices.end() ? nullptr : libusb_ref_device(it->second.pDevice);
}

std::uint32_t USBServiceTable::referenceCount(std::uint32_t uService)
{
    Table& services = table();
    std::lock_guard<std::mutex> lock(services.mtx);
    auto it = services.mapServices.find(uService);
    return it == services.mapServices.end() ? 0 : it->second.uReferences;
}

} // namespace Vel::VHL2::DETAIL
