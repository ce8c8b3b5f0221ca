// Device discovery on libusb and udev, with hot-plug reported through a GLib main context.
#include "usb-devices/linux/USBDeviceFactoryOSImpl.h"

#include "usb-devices/FX2Device.h"
#include "usb-devices/HIDDeviceInfos.h"
#include "usb-devices/Logging.h"
#include "usb-devices/linux/FX2DeviceOSImpl.h"
#include "usb-devices/linux/HIDDeviceOSImpl.h"
#include "usb-devices/linux/USBContext.h"
#include "usb-devices/linux/USBDeviceOSImpl.h"
#include "usb-devices/linux/USBServiceTable.h"

#include <glib-unix.h>
#include <glib.h>
#include <libusb.h>
#include <poll.h>

#include <algorithm>
#include <string_view>
#include <tuple>

namespace Vel::VHL2
{

namespace
{

// Reports devices that match a filter, from a scan and, when watching, from later events. Both
// feed onDeviceAdded, which records devices in m_mapDevices and calls the factory's callback.
// libusb may call onHotplug on another thread, so that function only queues an event and wakes the
// GLib context, where dispatchEvents empties the queue. Service ids travel with one reference
// each, which the receiving function must store or release. deInit raises m_uGeneration, which
// tells a running report loop that a callback has stopped the factory.
constexpr std::string_view kClassUSB = "IOUSBDevice";
constexpr std::string_view kClassHID = "IOHIDDevice";
constexpr std::string_view kClassAudioDriver = "de_tolvik_driver_VelUSBAudioDevice";

// Hot-plug callbacks may run on any thread and after their factory stopped; they reach a
// platform half only through this table, which a stop leaves before it deregisters.
std::mutex s_mtxWatchers;
std::map<std::uintptr_t, DETAIL::USBDeviceFactoryOSImpl*> s_mapWatchers;
// Raised before use, so the first key is 1 and 0 can mean "not watching" in m_uWatchKey. A fresh
// key per start keeps a late callback of a stopped watch from finding a newer one. Guarded by
// s_mtxWatchers.
std::uintptr_t s_uLastWatchKey = 0;

// uFrom is the first index whose reference has not been handed on yet.
void releaseAll(const std::vector<std::uint32_t>& collServices, std::size_t uFrom = 0)
{
    for (std::size_t i = uFrom; i < collServices.size(); ++i)
        DETAIL::USBServiceTable::release(collServices[i]);
}

bool readDescriptor(std::uint32_t uService, libusb_device_descriptor& descriptor)
{
    libusb_device* pDevice = DETAIL::USBServiceTable::copyDevice(uService);
    if (!pDevice)
        return false;
    const bool bRead = libusb_get_device_descriptor(pDevice, &descriptor) == LIBUSB_SUCCESS;
    libusb_unref_device(pDevice);
    return bRead;
}

// The driver's devices are those its connection opens for; the probe opens nothing else.
bool isBoundToAudioDriver(std::uint32_t uService)
{
    const DETAIL::TolvikDriver& driver = *DETAIL::s_pTolvikDriver.load();
    unsigned uConnection = 0;
    // The default driver table refuses here, so with it a filter for the audio driver's class
    // finds no devices.
    if (!driver.pfnOpen(uService, uConnection))
        return false;
    driver.pfnClose(uConnection);
    return true;
}

} // namespace

// The GSource that carries a watching factory's events on its main context.
struct DETAIL::USBDeviceFactoryOSImpl::tWatchSource
{
    // Must stay the first member: GLib hands back a GSource pointer, which the source functions
    // cast to tWatchSource.
    GSource base;
    DETAIL::USBDeviceFactoryOSImpl* pImpl;
    std::vector<gpointer> collFdTags;
};

namespace
{

using tWatchSource = DETAIL::USBDeviceFactoryOSImpl::tWatchSource;

// The poll results it queries are defined only inside a source's check and dispatch functions, so
// it must not be called from prepare.
bool anyFdReady(tWatchSource* pSource)
{
    for (gpointer pTag : pSource->collFdTags)
        if (g_source_query_unix_fd(&pSource->base, pTag) != 0)
            return true;
    return false;
}

} // namespace

void USBDeviceFactory::createOSImpl()
{
    m_pImpl = new DETAIL::USBDeviceFactoryOSImpl(this);
}

DETAIL::USBDeviceFactoryOSImpl::USBDeviceFactoryOSImpl(USBDeviceFactory* pFactory)
    : OSImpl(pFactory)
{
}

// USBDeviceFactory's destructor has already called deInit; this second call then finds nothing
// left to release.
DETAIL::USBDeviceFactoryOSImpl::~USBDeviceFactoryOSImpl()
{
    deInit();
}

// Derives the matching mode from the class name, arms watching if asked, then scans. When
// startWatching fails halfway, what it has set up stays in the members, and
// USBDeviceFactory::initWithDeviceFilter clears it by calling deInit on a false result.
bool DETAIL::USBDeviceFactoryOSImpl::initWithDeviceFilter(const USBDeviceFilter& filter,
                                                          bool bWatch)
{
    const std::string_view strClass = filter.registryClassName.view();
    if (strClass.empty())
        return false;

    // Copied because later events are matched against it and the callbacks receive it, long after
    // the caller's filter may be gone.
    m_filter = filter;
    m_bSoftwareCheck = filter.uVendorID != 0 || filter.uProductID != 0;
    m_bRegistryMatch = false;
    if (strClass == kClassAudioDriver)
    {
        m_eClass = eClassAudioDriver;
        // The class name overrides the caller's device type, so that passesSoftwareCheck picks the
        // reader that fits the class.
        m_filter.eDeviceType = eUSBDeviceTypeAudioDriver;
    }
    else if (strClass == kClassHID)
    {
        m_eClass = eClassHID;
        m_filter.eDeviceType = eUSBDeviceTypeHID;
    }
    else if (strClass == kClassUSB)
    {
        m_eClass = eClassUSB;
        if (filter.uVendorID != 0 && filter.uProductID != 0)
        {
            // With both ids known, the scan compares descriptors itself and libusb filters the
            // hot-plug events, so no later check is needed. With vendor 0x2E4A and product 0 this
            // branch is skipped and passesSoftwareCheck compares the vendor alone.
            m_bRegistryMatch = true;
            m_bSoftwareCheck = false;
        }
    }
    else
    {
        m_eClass = eClassOther;
        // For an unknown class the scan returns no services and dispatchEvents drops arrivals, so
        // starting succeeds without reporting a device.
        m_bSoftwareCheck = false;
    }

    if (!DETAIL::usbContext())
        return false;
    // Armed before the scan: an arrival during it is queued and reported once afterwards.
    if (bWatch && !startWatching())
        return false;
    // onDeviceAdded takes over the references in the list; nothing is left to release here.
    onDeviceAdded(this, copyMatchingServices());
    return true;
}

// Each id in the result carries one reference for the caller. A failed device listing gives an
// empty result, not an error.
std::vector<std::uint32_t> DETAIL::USBDeviceFactoryOSImpl::copyMatchingServices() const
{
    if (m_eClass == eClassHID)
        return HIDDevice::OSImpl::copyHIDServices();
    std::vector<std::uint32_t> collServices;
    if (m_eClass == eClassOther)
        return collServices;

    libusb_device** ppList = nullptr;
    const ssize_t iCount = libusb_get_device_list(DETAIL::usbContext(), &ppList);
    if (iCount < 0)
        return collServices;
    // Copies the pointers without taking references, so the libusb list must live until the loop
    // below is done.
    std::vector<libusb_device*> collDevices(ppList, ppList + iCount);
    // The bus's order: by bus, then by address, which grows with every plug.
    std::sort(collDevices.begin(), collDevices.end(),
              [](libusb_device* pA, libusb_device* pB)
              {
                  // Tuples compare the bus first: bus 1 address 12 comes before bus 2 address 3.
                  return std::make_tuple(libusb_get_bus_number(pA), libusb_get_device_address(pA)) <
                         std::make_tuple(libusb_get_bus_number(pB), libusb_get_device_address(pB));
              });
    for (libusb_device* pDevice : collDevices)
    {
        if (m_bRegistryMatch)
        {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(pDevice, &descriptor) != LIBUSB_SUCCESS ||
                descriptor.idVendor != m_filter.uVendorID ||
                descriptor.idProduct != m_filter.uProductID)
                continue;
        }
        const std::uint32_t uService = DETAIL::USBServiceTable::registerDevice(pDevice);
        // The driver is probed by service id, so the device has to be registered first and given
        // back if the driver refuses it.
        if (m_eClass == eClassAudioDriver && !isBoundToAudioDriver(uService))
        {
            DETAIL::USBServiceTable::release(uService);
            continue;
        }
        collServices.push_back(uService);
    }
    // The 1 also drops the list's reference on each device, which is why this comes after the last
    // use of collDevices.
    libusb_free_device_list(ppList, 1);
    return collServices;
}

// Compares the ids that the scan or libusb did not already match; an id of 0 in the filter accepts
// any value. A device whose ids cannot be read fails the check.
bool DETAIL::USBDeviceFactoryOSImpl::passesSoftwareCheck(std::uint32_t uService) const
{
    if (!m_bSoftwareCheck)
        return true;
    USBDeviceInfo info;
    switch (m_filter.eDeviceType)
    {
    case eUSBDeviceTypeUSB:
    case eUSBDeviceTypeDeviceInterface:
    case eUSBDeviceTypeOtherInterface:
    {
        libusb_device_descriptor descriptor{};
        // libusb answers from its cached device descriptor, so the device is not opened just to
        // compare ids.
        if (!readDescriptor(uService, descriptor))
            return false;
        info.uVendorID = descriptor.idVendor;
        info.uProductID = descriptor.idProduct;
        break;
    }
    case eUSBDeviceTypeAudioDriver:
        if (!FX2Device::getDeviceInfoForOSHandle(USBDeviceOSHandle{uService}, info, false))
            return false;
        break;
    case eUSBDeviceTypeHID:
        // A successful read also leaves the record in the HID cache, where a later request for the
        // same service finds it.
        if (!HIDDevice::OSImpl::getHIDDeviceInfo(uService, info, true))
            return false;
        break;
    default:
        return false;
    }
    return (m_filter.uVendorID == 0 || m_filter.uVendorID == info.uVendorID) &&
           (m_filter.uProductID == 0 || m_filter.uProductID == info.uProductID);
}

// Consumes one reference per id: it goes into m_mapDevices, or is released for a device already
// there. The map's flag says whether the device has passed the software check, which decides on
// repeated reports and on the removal report.
void DETAIL::USBDeviceFactoryOSImpl::onDeviceAdded(void* pRefcon,
                                                   const std::vector<std::uint32_t>& collServices)
{
    auto* pImpl = static_cast<USBDeviceFactoryOSImpl*>(pRefcon);
    if (!pImpl)
    {
        releaseAll(collServices);
        return;
    }
    // Decided once for the list. Without a callback at this point devices are still recorded and
    // flagged, so their removal can be reported later.
    const bool bReport = static_cast<bool>(pImpl->deviceAddedCallback());
    const unsigned uGeneration = pImpl->m_uGeneration;
    for (std::size_t i = 0; i < collServices.size(); ++i)
    {
        // A callback stopped the factory: what is left is not ours to record.
        if (pImpl->m_uGeneration != uGeneration)
        {
            // With services 5, 9 and 12, if the callback for 5 stops the factory, deInit releases
            // 5 through the map and this call releases 9 and 12.
            releaseAll(collServices, i);
            return;
        }
        const std::uint32_t uService = collServices[i];
        auto [it, bInserted] = pImpl->m_mapDevices.try_emplace(uService, false);
        if (!bInserted)
        {
            DETAIL::USBServiceTable::release(uService); // the map keeps its single reference
            // Seen by the scan and again by hot-plug armed before it: one report is enough.
            if (it->second)
                continue;
        }
        // A device that fails stays in the map unflagged and keeps its reference; if it is
        // announced again, the check is repeated.
        if (!pImpl->passesSoftwareCheck(uService))
            continue;
        // Set before the callback runs, because a callback that stops the factory clears the map
        // and leaves this iterator invalid.
        it->second = true;
        if (bReport)
        {
            // A copy: the callback may replace the callbacks while it runs.
            const DeviceCallback fnAdded = pImpl->deviceAddedCallback();
            if (fnAdded)
                fnAdded(USBDeviceOSHandle{uService}, pImpl->m_filter);
        }
    }
}

// Consumes the reference that came with each id, and in addition releases the one the map held if
// the device was recorded.
void DETAIL::USBDeviceFactoryOSImpl::onDeviceRemoved(void* pRefcon,
                                                     const std::vector<std::uint32_t>& collServices)
{
    auto* pImpl = static_cast<USBDeviceFactoryOSImpl*>(pRefcon);
    const bool bReport = pImpl && pImpl->deviceRemovedCallback();
    for (const std::uint32_t uService : collServices)
    {
        if (pImpl)
        {
            auto it = pImpl->m_mapDevices.find(uService);
            if (it != pImpl->m_mapDevices.end())
            {
                const bool bReported = it->second;
                // Erased before the callback, so that a deInit called from there does not release
                // the same reference a second time.
                pImpl->m_mapDevices.erase(it);
                if (bReported && bReport)
                {
                    const DeviceCallback fnRemoved = pImpl->deviceRemovedCallback();
                    if (fnRemoved)
                        fnRemoved(USBDeviceOSHandle{uService}, pImpl->m_filter);
                }
                // The map's reference, kept until now so that the service stays alive while the
                // callback uses its handle.
                DETAIL::USBServiceTable::release(uService);
            }
        }
        {
            std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
            // Done even for devices this factory did not record: the HID cache is shared, and a
            // stale record would otherwise answer later reads of this service.
            s_mapHIDDeviceInfos.erase(uService);
        }
        // The reference taken by onHotplug for the event itself.
        DETAIL::USBServiceTable::release(uService);
    }
}

// The order matters: old events are drained, then the context is set, the watcher listed and the
// hot-plug callback registered, and only then are the sources attached. On failure it returns at
// once and leaves the undoing to deInit, which copes with a partial start.
bool DETAIL::USBDeviceFactoryOSImpl::startWatching()
{
    libusb_context* pUSBContext = DETAIL::usbContext();
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return false;
    // libusb keeps the hot-plug events nobody handled yet and would hand them to a new
    // callback: devices that came and went long ago. The scan after this covers them.
    timeval zero{0, 0};
    // The zero timeout makes this a single pass that does not wait for new events.
    libusb_handle_events_timeout_completed(pUSBContext, &zero, nullptr);
    // Set before the watcher is listed: from then on a hot-plug callback on another thread
    // reads it to wake the context.
    m_pContext.reset(g_main_context_ref_thread_default());
    {
        std::lock_guard<std::mutex> lock(s_mtxWatchers);
        m_uWatchKey = ++s_uLastWatchKey;
        s_mapWatchers[m_uWatchKey] = this;
    }
    // With both ids the registry's matching applies to arrivals too.
    const int iVendor = m_bRegistryMatch ? m_filter.uVendorID : LIBUSB_HOTPLUG_MATCH_ANY;
    const int iProduct = m_bRegistryMatch ? m_filter.uProductID : LIBUSB_HOTPLUG_MATCH_ANY;
    // The user data is the watch key, not this object, so a late callback can look it up and find
    // it gone. The flags do not ask libusb to enumerate present devices, since the scan reports
    // those.
    const int iResult = libusb_hotplug_register_callback(
        pUSBContext,
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                          LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        static_cast<libusb_hotplug_flag>(0), iVendor, iProduct, LIBUSB_HOTPLUG_MATCH_ANY,
        [](libusb_context* pContext, libusb_device* pDevice, libusb_hotplug_event eEvent,
           void* pUserData)
        { return USBDeviceFactoryOSImpl::onHotplug(pContext, pDevice, eEvent, pUserData); },
        reinterpret_cast<void*>(m_uWatchKey), &m_iHotplugHandle);
    if (iResult != LIBUSB_SUCCESS)
    {
        VHL2_TRACE(Logging::eWarning, "libusb_hotplug_register_callback failed: %s\n",
                   libusb_error_name(iResult));
        return false;
    }
    // deInit relies on this flag, as the handle has no meaning until registration has succeeded.
    m_bHotplugRegistered = true;

    static GSourceFuncs s_funcs = {
        // prepare: nothing to wait for but the fds and our queue
        [](GSource* pBase, gint* piTimeout) -> gboolean
        {
            *piTimeout = -1;
            auto* pSource = reinterpret_cast<tWatchSource*>(pBase);
            std::lock_guard<std::mutex> lock(pSource->pImpl->m_mtxEvents);
            // Events queued by another thread need not make one of our descriptors readable, so a
            // filled queue counts as ready by itself.
            return !pSource->pImpl->m_collEvents.empty();
        },
        // check
        [](GSource* pBase) -> gboolean
        {
            auto* pSource = reinterpret_cast<tWatchSource*>(pBase);
            if (anyFdReady(pSource))
                return TRUE;
            std::lock_guard<std::mutex> lock(pSource->pImpl->m_mtxEvents);
            return !pSource->pImpl->m_collEvents.empty();
        },
        // dispatch
        [](GSource* pBase, GSourceFunc, gpointer) -> gboolean
        {
            auto* pSource = reinterpret_cast<tWatchSource*>(pBase);
            if (anyFdReady(pSource))
            {
                timeval noWait{0, 0};
                // Handling libusb's events here can call onHotplug on this same thread; what it
                // queues is delivered by dispatchEvents just below, in the same pass.
                libusb_handle_events_timeout_completed(DETAIL::usbContext(), &noWait, nullptr);
            }
            pSource->pImpl->dispatchEvents();
            return G_SOURCE_CONTINUE;
        },
        // finalize
        [](GSource* pBase) { reinterpret_cast<tWatchSource*>(pBase)->collFdTags.~vector(); },
        nullptr,
        nullptr,
    };

    auto* pSource = reinterpret_cast<tWatchSource*>(g_source_new(&s_funcs, sizeof(tWatchSource)));
    pSource->pImpl = this;
    // g_source_new hands out zeroed memory and runs no constructors, so the vector is built in
    // place here and destroyed by hand in the finalize function.
    new (&pSource->collFdTags) std::vector<gpointer>();
    if (const libusb_pollfd** ppFds = libusb_get_pollfds(pUSBContext))
    {
        // The context's own descriptors (its event and timer fds) wait for input; an open
        // device's usbfs fd waits for output, belongs to whoever uses that device and may be
        // closed under us, so it is left out.
        for (const libusb_pollfd** pp = ppFds; *pp; ++pp)
            if ((*pp)->events == POLLIN)
                pSource->collFdTags.push_back(
                    g_source_add_unix_fd(&pSource->base, (*pp)->fd, G_IO_IN));
        libusb_free_pollfds(ppFds);
    }
    m_pSource.reset(&pSource->base);
    // Attached last, once pImpl and the descriptors are set, because from here on the context may
    // call the source functions.
    g_source_attach(m_pSource.get(), m_pContext.get());
    // HID needs a second source: its arrivals come from udev's hidraw nodes, while its removals
    // still come through libusb.
    return m_eClass != eClassHID || startHIDRawMonitor();
}

namespace
{

gboolean onHIDRawReady(gint, GIOCondition, gpointer pImpl)
{
    static_cast<DETAIL::USBDeviceFactoryOSImpl*>(pImpl)->onHIDRawEvents();
    return G_SOURCE_CONTINUE;
}

} // namespace

// Listens to the "udev" event stream, which is sent after udev has processed its rules, rather
// than to the raw kernel events.
bool DETAIL::USBDeviceFactoryOSImpl::startHIDRawMonitor()
{
    m_pUdev.reset(udev_new());
    if (m_pUdev)
        m_pHIDRawMonitor.reset(udev_monitor_new_from_netlink(m_pUdev.get(), "udev"));
    if (!m_pHIDRawMonitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_pHIDRawMonitor.get(), "hidraw", nullptr) <
            0 ||
        udev_monitor_enable_receiving(m_pHIDRawMonitor.get()) < 0)
    {
        VHL2_TRACE(Logging::eWarning, "cannot watch hidraw devices through udev\n");
        return false;
    }
    m_pHIDRawSource.reset(
        g_unix_fd_source_new(udev_monitor_get_fd(m_pHIDRawMonitor.get()), G_IO_IN));
    // GLib keeps a plain pointer to this object, so deInit has to drop the source before the
    // object goes away.
    g_source_set_callback(m_pHIDRawSource.get(), G_SOURCE_FUNC(&onHIDRawReady), this, nullptr);
    g_source_attach(m_pHIDRawSource.get(), m_pContext.get());
    return true;
}

void DETAIL::USBDeviceFactoryOSImpl::onHIDRawEvents()
{
    // Noted before the loop because a callback may call deInit, which resets the monitor that the
    // loop condition would read next.
    const unsigned uGeneration = m_uGeneration;
    // The monitor's socket does not block: null once it is drained.
    while (const GP::DETAIL::UniqueUdevDevice device{
        udev_monitor_receive_device(m_pHIDRawMonitor.get())})
    {
        const char* pszAction = udev_device_get_action(device.get());
        // Only "add" matters, as removals arrive through libusb. A second hidraw node of a
        // reported device yields the same service, which onDeviceAdded recognises and releases.
        const std::uint32_t uService = pszAction && std::string_view(pszAction) == "add"
                                           ? DETAIL::copyServiceOfHIDRaw(device.get())
                                           : 0;
        if (uService != 0)
            onDeviceAdded(this, {uService});
        if (m_uGeneration != uGeneration)
            return; // a callback stopped us
    }
}

int DETAIL::USBDeviceFactoryOSImpl::onHotplug(libusb_context*, libusb_device* pDevice, int iEvent,
                                              void* pUserData)
{
    // Held to the end of the function: deInit needs this lock to remove the entry, so the object
    // cannot be torn down while it is used here. m_mtxEvents is taken inside it; code that takes
    // both must keep this order.
    std::lock_guard<std::mutex> lock(s_mtxWatchers);
    auto it = s_mapWatchers.find(reinterpret_cast<std::uintptr_t>(pUserData));
    if (it == s_mapWatchers.end())
        return 1; // stopped meanwhile: deregister
    USBDeviceFactoryOSImpl* pImpl = it->second;
    // The event owns this reference while it waits in the queue; the code that takes it off passes
    // it on or releases it.
    const std::uint32_t uService = DETAIL::USBServiceTable::registerDevice(pDevice);
    {
        std::lock_guard<std::mutex> lockEvents(pImpl->m_mtxEvents);
        pImpl->m_collEvents.push_back({iEvent == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, uService});
    }
    g_main_context_wakeup(pImpl->m_pContext.get());
    return 0;
}

// Takes one event at a time and drops the lock before reporting it. A callback may call deInit,
// which locks m_mtxEvents itself and would deadlock if it were still held.
void DETAIL::USBDeviceFactoryOSImpl::dispatchEvents()
{
    const unsigned uGeneration = m_uGeneration;
    for (;;)
    {
        tEvent event;
        {
            std::lock_guard<std::mutex> lock(m_mtxEvents);
            if (m_collEvents.empty())
                return;
            event = m_collEvents.front();
            m_collEvents.pop_front();
        }
        if (event.bArrived)
        {
            // Arrivals are sorted by class: audio devices must pass the driver probe, plain USB
            // devices go straight on, and HID arrivals are released because the hidraw monitor
            // reports them.
            if (m_eClass == eClassAudioDriver && !isBoundToAudioDriver(event.uService))
                DETAIL::USBServiceTable::release(event.uService);
            else if (m_eClass == eClassUSB || m_eClass == eClassAudioDriver)
                onDeviceAdded(this, {event.uService});
            else
                DETAIL::USBServiceTable::release(event.uService);
        }
        else
        {
            // Removals are passed on for each class; onDeviceRemoved reports only devices that
            // were recorded and flagged.
            onDeviceRemoved(this, {event.uService});
        }
        if (m_uGeneration != uGeneration)
            return; // a callback stopped us; deInit dropped the rest of the queue
    }
}

// Tolerates repeated calls and a partial start, because each step tests or resets its own member.
void DETAIL::USBDeviceFactoryOSImpl::deInit()
{
    // Raised first, so that a report loop further up the call stack stops as soon as its callback
    // returns.
    ++m_uGeneration;
    if (m_uWatchKey != 0)
    {
        std::lock_guard<std::mutex> lock(s_mtxWatchers);
        // Once this lock is released, onHotplug can no longer reach this object, so nothing is
        // added to the queue emptied below.
        s_mapWatchers.erase(m_uWatchKey);
        m_uWatchKey = 0;
    }
    if (m_bHotplugRegistered)
    {
        libusb_hotplug_deregister_callback(DETAIL::usbContext(), m_iHotplugHandle);
        m_bHotplugRegistered = false;
    }
    // The sources go before what they watch and before their context.
    m_pHIDRawSource.reset();
    m_pHIDRawMonitor.reset();
    m_pUdev.reset();
    m_pSource.reset();
    m_pContext.reset();
    std::deque<tEvent> collEvents;
    {
        std::lock_guard<std::mutex> lock(m_mtxEvents);
        // Swapped out so that the releases below run without holding the lock.
        collEvents.swap(m_collEvents);
    }
    for (const tEvent& event : collEvents)
        DETAIL::USBServiceTable::release(event.uService);
    // One reference per recorded device, whether or not it was reported.
    for (const auto& [uService, bReported] : m_mapDevices)
        DETAIL::USBServiceTable::release(uService);
    m_mapDevices.clear();
}

bool USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(const USBDeviceOSHandle& handle,
                                                          const USBDeviceFilter& filter,
                                                          USBDeviceInfo& info, bool bWithStrings)
{
    switch (filter.eDeviceType)
    {
    case eUSBDeviceTypeUSB:
    case eUSBDeviceTypeDeviceInterface:
    {
        // Opened just for this read and released below whether or not the read succeeds.
        DETAIL::USBDeviceOSImpl::DeviceInterface* pInterface =
            DETAIL::USBDeviceOSImpl::getUSBDeviceInterfaceFor(handle.uService);
        if (!pInterface)
            return false;
        const bool bRead = DETAIL::USBDeviceOSImpl::getDeviceInfo(pInterface, info, bWithStrings);
        DETAIL::USBDeviceOSImpl::releaseUSBDeviceInterface(pInterface);
        return bRead;
    }
    case eUSBDeviceTypeAudioDriver:
        return FX2Device::getDeviceInfoForOSHandle(handle, info, bWithStrings);
    case eUSBDeviceTypeHID:
        return HIDDevice::OSImpl::getHIDDeviceInfo(handle.uService, info, true);
    default:
        return false;
    }
}

} // namespace Vel::VHL2
