// Finding the USB devices that match one filter, once or while watching the bus.
#pragma once

#include "usb-devices/USBDeviceFilter.h"
#include "usb-devices/USBDeviceInfo.h"
#include "usb-devices/USBDeviceOSHandle.h"

#include <functional>

namespace Vel::VHL2
{

/// Reports every device that matches a filter to the device-added callback, synchronously
/// inside `initWithDeviceFilter` and in the bus's order; while watching, it also reports later
/// arrivals and removals. It owns its platform half (`OSImpl`), which holds one service
/// reference per device seen since initialisation (see USBDeviceFactoryOSImpl.h); a reported
/// handle stays valid until the factory stops unless the callback retains its service.
/// A factory belongs to the thread that initialises it and its callbacks run on that thread;
/// a callback may stop the factory (the scan then ends) but must not destroy it.
/// Usual use, one-shot: on the stack, `setCallbacks(found, {})`,
/// `initWithDeviceFilter(filter, false)`, `deInit()`.
class USBDeviceFactory
{
public:
    class OSImpl;

    using DeviceCallback =
        std::function<void(const USBDeviceOSHandle& handle, const USBDeviceFilter& filter)>;

    USBDeviceFactory();
    ~USBDeviceFactory();
    USBDeviceFactory(const USBDeviceFactory&) = delete;
    USBDeviceFactory& operator=(const USBDeviceFactory&) = delete;

    /// Either may be empty; reports use the callbacks set when they are made.
    void setCallbacks(DeviceCallback added, DeviceCallback removed);

    /// Reports the devices present now and, with bKeepWatching, later arrivals and removals
    /// through the calling thread's thread-default GLib main context, which the caller runs.
    /// Stops an earlier scan first. False when the filter has no registry class name or the
    /// platform refused; devices reported before a refusal stay reported.
    bool initWithDeviceFilter(const USBDeviceFilter& filter, bool bKeepWatching);
    /// Stops watching and gives back every service the factory holds; safe to repeat.
    void deInit();

    /// One device's information read the way the filter's device type needs: plain USB
    /// devices and device interfaces by opening the device (texts only with bWithStrings),
    /// HID devices from the device registry (always with texts, cached per service), devices
    /// of the vendor's audio driver through that driver. False for the other types and when
    /// the device cannot be read.
    static bool getDeviceInfoForOSHandleWithFilter(const USBDeviceOSHandle& handle,
                                                   const USBDeviceFilter& filter,
                                                   USBDeviceInfo& info, bool bWithStrings);

private:
    /// Makes the platform half; each platform defines it beside its half.
    void createOSImpl();
    void destroyOSImpl();

    friend class OSImpl;

    OSImpl* m_pImpl = nullptr;
    bool m_bInitialized = false;
    DeviceCallback m_fnDeviceAdded;
    DeviceCallback m_fnDeviceRemoved;
};

} // namespace Vel::VHL2
