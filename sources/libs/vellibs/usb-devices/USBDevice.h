// The handle on one USB device: descriptors, strings and control requests on endpoint 0.
#pragma once

#include "usb-devices/USBDeviceInfo.h"

#include <cstdint>

namespace Vel::VHL2
{

/// A handle on one USB device. It owns its platform half (`OSImpl`), which holds the open
/// device interface and the device's recursive lock; it never claims an interface and
/// never touches an endpoint other than the default control pipe. The base class opens no
/// device: a derived class does that through the platform half (see USBDeviceOSImpl.h) and
/// then runs `postConnect`. Not for use from two threads at once beyond single requests.
class USBDevice
{
public:
    class OSImpl;

    /// A 32-bit I/O status code: 0 success, kStatusNotConnected when the handle has no open
    /// device interface, otherwise the general I/O (0xE00002xx) and USB (0xE0004xxx) codes.
    using Status = std::uint32_t;
    static constexpr Status kStatusSuccess = 0;
    static constexpr Status kStatusNotConnected = 0x0BADBABE;

    /// Time-out of the library's own requests (descriptor reads, DFU and vendor requests),
    /// in milliseconds: a device that stops answering fails the read instead of blocking.
    static constexpr unsigned kRequestTimeoutMs = 5000;

    /// The most data bytes one control transfer carries on this platform. DFU lets a host
    /// send shorter blocks than wTransferSize.
    static constexpr unsigned kMaxControlData = 4096;

    /// One control request on the default pipe.
    struct Request
    {
        std::uint8_t bmRequestType = 0;
        std::uint8_t bRequest = 0;
        std::uint16_t wValue = 0;
        std::uint16_t wIndex = 0;
        std::uint16_t wLength = 0;
        /// Caller-owned buffer of wLength bytes; may be null when wLength is 0.
        void* pData = nullptr;
        /// Written only when the request succeeds; a short IN transfer succeeds with its
        /// count.
        std::uint32_t uBytesTransferred = 0;
    };

    USBDevice();
    virtual ~USBDevice();
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    /// Closes the device interface and gives the service back; the cached device info
    /// stays as it was. The handle can be opened again afterwards.
    virtual void disconnect();
    /// Sends one request under the device's lock. timeoutMs 0 waits without a time-out;
    /// otherwise it bounds both the no-data and the completion time in milliseconds.
    /// Neither retries nor logs.
    virtual Status controlTransfer(Request& request, unsigned timeoutMs);
    /// Runs after a derived class has opened the device; empty here.
    virtual void postConnect();

    /// A fixed English text for a status; "unknown" for codes it does not know.
    static const char* statusAsString(Status status);

    bool isConnected() const { return m_bConnected; }
    /// The service the handle was opened with; 0 when not connected.
    std::uint32_t getHandle() const { return m_uHandle; }
    /// The information read when the handle was opened.
    const USBDeviceInfo& getDeviceInfo() const { return m_deviceInfo; }

protected:
    /// Makes the platform half; each platform defines it beside its half.
    void createOSImpl();
    void destroyOSImpl();

    OSImpl* m_pImpl = nullptr;
    bool m_bConnected = false;
    std::uint32_t m_uHandle = 0;
    USBDeviceInfo m_deviceInfo;
};

} // namespace Vel::VHL2
