// The libusb and udev half of the device factory: enumeration, matching and hot-plug watching.
#pragma once

#include "gp/linux/GLibRef.h"
#include "gp/linux/UdevRef.h"
#include "usb-devices/USBDeviceFactoryOSImpl.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

struct libusb_context;
struct libusb_device;

namespace Vel::VHL2::DETAIL
{

/// `USBDeviceFactory::OSImpl` on libusb, udev and GLib. The registry classes map to:
/// "IOUSBDevice" the libusb device list ordered by bus number and address (both ids set: the
/// ids are compared there, before the device gets a service); "IOHIDDevice" the hidraw nodes
/// (see linux/HIDDeviceOSImpl.h); the vendor's audio-driver class the USB devices whose driver
/// connection opens (none on Linux); any other class nothing. Watching is libusb hot-plug: its
/// callbacks may run on whatever thread handles libusb events, so they only queue the event;
/// a GSource on the initialising thread's default main context polls libusb and reports
/// the queue. Watching HID devices adds a udev monitor of hidraw nodes on the same context. Every
/// service in the devices map carries one reference of this half.
class USBDeviceFactoryOSImpl final : public USBDeviceFactory::OSImpl
{
public:
    using DeviceCallback = USBDeviceFactory::DeviceCallback;

    explicit USBDeviceFactoryOSImpl(USBDeviceFactory* pFactory);
    ~USBDeviceFactoryOSImpl() override;

    /// Watching is libusb hot-plug (false when libusb has none) and, for HID classes, the
    /// udev monitor.
    bool initWithDeviceFilter(const USBDeviceFilter& filter, bool bWatch) override;
    /// Also releases every recorded service and the queued events' references.
    void deInit() override;

    /// Records each service (taking over the reference each carries), checks its ids when the
    /// filter needs it and reports it to the factory's device-added callback.
    static void onDeviceAdded(void* pRefcon, const std::vector<std::uint32_t>& collServices);
    /// Reports recorded services as removed, drops them and their HID cache entries, and
    /// gives back the reference each carries.
    static void onDeviceRemoved(void* pRefcon, const std::vector<std::uint32_t>& collServices);

    /// The copied filter, its device type as the class name decides.
    const USBDeviceFilter& getFilter() const { return m_filter; }

    struct tWatchSource;
    /// Reports the hidraw nodes the monitor has seen appear; main-context callback.
    void onHIDRawEvents();

private:
    enum eRegistryClass
    {
        eClassUSB,
        eClassHID,
        eClassAudioDriver,
        eClassOther,
    };

    struct tEvent
    {
        bool bArrived;
        std::uint32_t uService; ///< carries one reference
    };

    std::vector<std::uint32_t> copyMatchingServices() const;
    bool passesSoftwareCheck(std::uint32_t uService) const;
    bool startWatching();
    bool startHIDRawMonitor();
    static int onHotplug(libusb_context* pContext, libusb_device* pDevice, int iEvent,
                         void* pUserData);
    void dispatchEvents();

    USBDeviceFilter m_filter;
    bool m_bSoftwareCheck = false;
    eRegistryClass m_eClass = eClassOther;
    bool m_bRegistryMatch = false;

    // Watching: the hot-plug registration, our key for it and the main-context source.
    bool m_bHotplugRegistered = false;
    int m_iHotplugHandle = 0;
    std::uintptr_t m_uWatchKey = 0;
    GP::DETAIL::UniqueGMainContext m_pContext;
    GP::DETAIL::UniqueAttachedGSource m_pSource;
    /// HID classes only: hidraw nodes appear after their USB device, so arrivals come from
    /// a udev monitor; removals still come from libusb.
    GP::DETAIL::UniqueUdev m_pUdev;
    GP::DETAIL::UniqueUdevMonitor m_pHIDRawMonitor;
    GP::DETAIL::UniqueAttachedGSource m_pHIDRawSource;
    std::mutex m_mtxEvents;
    std::deque<tEvent> m_collEvents;

    /// Bumped by every stop, so a report loop notices a stop made from a callback.
    unsigned m_uGeneration = 0;
    std::map<std::uint32_t, bool> m_mapDevices;
};

} // namespace Vel::VHL2::DETAIL
