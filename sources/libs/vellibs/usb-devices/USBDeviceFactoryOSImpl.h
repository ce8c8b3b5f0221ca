// The platform seam of the device factory: enumeration, matching and hot-plug watching.
// linux/USBDeviceFactoryOSImpl.h implements it on libusb, udev and GLib.
#pragma once

#include "usb-devices/USBDeviceFactory.h"

namespace Vel::VHL2
{

/// The platform half of `USBDeviceFactory`, owned by it and made by
/// `USBDeviceFactory::createOSImpl`, the one factory each platform defines. The portable
/// factory checks the filter and keeps the initialised flag; this half finds the devices,
/// holds one service reference per device it has seen and reports through the factory's
/// callbacks. Both operations run on the thread that initialises the factory, and so do the
/// reports.
class USBDeviceFactory::OSImpl
{
public:
    virtual ~OSImpl() = default;
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    /// Reports the matching devices present now, each once, synchronously and in the bus's
    /// order; with bWatch first arms watching so that no arrival after the scan is lost, and
    /// later reports arrivals and removals through the calling thread's thread-default GLib
    /// main context. False (after stopping what was started) when the filter has no class
    /// name or watching cannot be had; devices reported before then stay reported.
    virtual bool initWithDeviceFilter(const USBDeviceFilter& filter, bool bWatch) = 0;
    /// Stops watching and gives back every service it holds; safe to repeat, and safe from
    /// inside a report (the report loop then ends).
    virtual void deInit() = 0;

protected:
    explicit OSImpl(USBDeviceFactory* pFactory)
        : m_pFactory(pFactory)
    {
    }

    /// The factory's callbacks as set now; either may be empty. Copy one before calling it:
    /// a callback may replace the callbacks while it runs.
    const DeviceCallback& deviceAddedCallback() const { return m_pFactory->m_fnDeviceAdded; }
    const DeviceCallback& deviceRemovedCallback() const { return m_pFactory->m_fnDeviceRemoved; }

private:
    USBDeviceFactory* m_pFactory;
};

} // namespace Vel::VHL2
