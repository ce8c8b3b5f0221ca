// The platform seam of a USB device handle: what USBDevice and its derived classes ask of
// the platform. linux/USBDeviceOSImpl.h implements it on libusb.
#pragma once

#include "usb-devices/USBDescriptor.h"
#include "usb-devices/USBDevice.h"
#include "usb-devices/USBDeviceInfo.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace Vel::VHL2
{

/// The platform half of a `USBDevice`, owned by it and made by `USBDevice::createOSImpl`,
/// the one factory each platform defines. It holds one reference on the service it was
/// connected with and the open device interface, on which only control transfers on
/// endpoint 0 are made (no interface is claimed, no kernel driver detached). The recursive
/// mutex is the device's lock: `USBDevice` holds it around each request and its disconnect,
/// a derived class around opening and descriptor reads; every operation takes it as well, so
/// each may be called from any thread. Status codes are those of `USBDevice::Status`.
class USBDevice::OSImpl
{
public:
    using Status = USBDevice::Status;
    using Request = USBDevice::Request;

    virtual ~OSImpl() = default;
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    /// Opens a device interface for the service and retains the service; false (nothing
    /// changes) when no interface can be had. Gives back what an earlier connect left.
    virtual bool connect(unsigned uService) = 0;
    /// Releases the service and closes the device interface; safe to repeat.
    virtual void disconnect() = 0;
    virtual bool hasDeviceInterface() const = 0;
    /// The retained service; 0 when none.
    virtual unsigned getService() const = 0;

    /// The open device's ids, release and texts. The texts are read from the device with
    /// requests bounded by `USBDevice::kRequestTimeoutMs`; a string that cannot be read (or
    /// is not answered in time) leaves its text empty. False when not open or when the device
    /// descriptor cannot be read (the ids may then be set already).
    virtual bool getDeviceInfo(USBDeviceInfo& info) const = 0;
    /// Optional: the version of the driver that serves the device; false where the platform
    /// has no such driver (Linux).
    virtual bool getDriverVersion(std::string& strVersion) const = 0;
    virtual bool getDriverVersion(unsigned& uVersion) const = 0;

    /// One control request on the open interface (the caller holds the lock and has checked
    /// that there is one). timeoutMs 0 waits without a time-out. On success the transferred
    /// count is written into the request; a short IN transfer is a success. Returns
    /// kStatusNotConnected without an interface, 0xE00002C2 when a data stage has no buffer,
    /// otherwise the transfer's status (0xE0004051 time-out, 0xE000404F stall, 0xE00002C0 the
    /// device is gone).
    virtual Status deviceRequest(Request& request, unsigned timeoutMs) = 0;

    /// Configuration descriptor uIndex of the open device as raw bytes from the system's
    /// cached copy (no request is sent): the bytes the device sent, malformed ones included,
    /// its wTotalLength being the size of the whole (bytes the cache lacks read as zeros). The
    /// bytes belong to this platform half and stay valid until the next call, `disconnect` or
    /// destruction; two zero bytes follow them. Returns 0, kStatusNotConnected or the
    /// failure's status code.
    virtual Status getConfigurationDescriptorPtr(std::uint8_t uIndex,
                                                 const USB::DescriptorHeader*& pDescriptor) = 0;

    /// The device's lock.
    std::recursive_mutex& getMutex() const { return m_mtxDevice; }

protected:
    OSImpl() = default;

private:
    mutable std::recursive_mutex m_mtxDevice;
};

} // namespace Vel::VHL2
