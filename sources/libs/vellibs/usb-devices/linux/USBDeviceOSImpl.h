// The libusb half of a USB device handle.
#pragma once

#include "usb-devices/USBDescriptor.h"
#include "usb-devices/USBDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct libusb_device_handle;

namespace Vel::VHL2
{

/// The platform half of a `USBDevice`, owned by it. It holds one reference on the service
/// it was connected with (see linux/USBServiceTable.h) and the device interface: an open
/// `libusb_device_handle` on which only control transfers on endpoint 0 are made (no
/// interface is claimed, no kernel driver detached). The recursive mutex is the device's
/// lock: `USBDevice` holds it around each request and its disconnect, a derived class
/// around opening and descriptor reads.
class USBDevice::OSImpl
{
public:
    /// The platform's USB device interface.
    using DeviceInterface = libusb_device_handle;

    OSImpl();
    virtual ~OSImpl();
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    /// Opens a device interface for the service and retains the service; false (nothing
    /// changes) when no interface can be had. Gives back what an earlier connect left.
    virtual bool connect(unsigned uService);
    /// Releases the service and closes the device interface; safe to repeat.
    virtual void disconnect();
    /// The open device's ids, release and texts; false when not open.
    virtual bool getDeviceInfo(USBDeviceInfo& info) const;
    /// No driver version on this platform: always false.
    virtual bool getDriverVersion(std::string& strVersion) const;
    virtual bool getDriverVersion(unsigned& uVersion) const;

    /// Opens a device interface for a service; null for an unknown service (silently) or
    /// when libusb cannot open the device (with a message on standard output). Close it
    /// with `releaseUSBDeviceInterface`.
    static DeviceInterface* getUSBDeviceInterfaceFor(unsigned uService);
    static void releaseUSBDeviceInterface(DeviceInterface* pInterface);
    /// Ids and release from the cached device descriptor; with texts also the three
    /// strings, read with requests without time-out. Missing strings leave texts empty.
    static bool getDeviceInfo(DeviceInterface* pInterface, USBDeviceInfo& info, bool bWithStrings);
    /// String descriptor uIndex in US English; the text is untouched on failure.
    static bool getDescriptorString(DeviceInterface* pInterface, std::uint8_t uIndex,
                                    std::u16string& strText);

    /// The device's lock.
    std::recursive_mutex& getMutex() { return m_mtxDevice; }
    bool hasDeviceInterface() const { return m_pDeviceInterface != nullptr; }
    DeviceInterface* getDeviceInterface() const { return m_pDeviceInterface; }
    /// The retained service; 0 when none.
    unsigned getService() const { return m_uService; }

    /// One control request on the open interface (the caller holds the lock and has checked
    /// that there is one). timeoutMs 0 waits without a time-out. On success the transferred
    /// count is written into the request; a short IN transfer is a success.
    Status deviceRequest(Request& request, unsigned timeoutMs);

    /// Most data bytes usbfs carries in one control transfer; libusb refuses larger ones.
    static constexpr unsigned kMaxControlData = 4096;

    /// Configuration descriptor uIndex of the open device as raw bytes from the kernel's
    /// cached copy (no request is sent): the bytes the device sent, malformed ones included,
    /// its wTotalLength being the size of the whole (bytes the cache lacks read as zeros).
    /// Without the kernel's copy it is rebuilt from libusb's parsed descriptors. The bytes
    /// belong to this platform half and stay valid until the next call, `disconnect` or
    /// destruction. Returns 0 or the failure's status code.
    Status getConfigurationDescriptorPtr(std::uint8_t uIndex,
                                         const USB::DescriptorHeader*& pDescriptor);

private:
    unsigned m_uService = 0;
    DeviceInterface* m_pDeviceInterface = nullptr;
    std::unique_ptr<std::uint8_t[]> m_pDescriptorBuffer;
    mutable std::recursive_mutex m_mtxDevice;
};

} // namespace Vel::VHL2
