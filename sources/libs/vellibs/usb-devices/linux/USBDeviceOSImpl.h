// The libusb half of a USB device handle.
#pragma once

#include "usb-devices/USBDeviceOSImpl.h"

#include <cstdint>
#include <memory>
#include <string>

struct libusb_device_handle;

namespace Vel::VHL2::DETAIL
{

/// `USBDevice::OSImpl` on libusb. The service reference is one of the service table's (see
/// linux/USBServiceTable.h); the device interface is an open `libusb_device_handle`.
/// Without the kernel's cached configuration descriptor it is rebuilt from libusb's parsed
/// descriptors.
class USBDeviceOSImpl final : public USBDevice::OSImpl
{
public:
    /// The platform's USB device interface.
    using DeviceInterface = libusb_device_handle;

    USBDeviceOSImpl() = default;
    ~USBDeviceOSImpl() override;

    bool connect(unsigned uService) override;
    void disconnect() override;
    bool hasDeviceInterface() const override { return m_pDeviceInterface != nullptr; }
    unsigned getService() const override { return m_uService; }
    bool getDeviceInfo(USBDeviceInfo& info) const override;
    /// No driver version on this platform: always false.
    bool getDriverVersion(std::string& strVersion) const override;
    bool getDriverVersion(unsigned& uVersion) const override;
    Status deviceRequest(Request& request, unsigned timeoutMs) override;
    Status getConfigurationDescriptorPtr(std::uint8_t uIndex,
                                         const USB::DescriptorHeader*& pDescriptor) override;

    DeviceInterface* getDeviceInterface() const { return m_pDeviceInterface; }

    /// Opens a device interface for a service; null for an unknown service (silently) or
    /// when libusb cannot open the device (with a message on standard output; a controller
    /// this user may not open is also explained on standard error, see USBAccessNotice.h).
    /// Close it with `releaseUSBDeviceInterface`.
    static DeviceInterface* getUSBDeviceInterfaceFor(unsigned uService);
    static void releaseUSBDeviceInterface(DeviceInterface* pInterface);
    /// Ids and release from the cached device descriptor; with texts also the three
    /// strings, each request bounded by `USBDevice::kRequestTimeoutMs`. A device descriptor
    /// that does not come in time fails the read; missing strings leave texts empty.
    static bool getDeviceInfo(DeviceInterface* pInterface, USBDeviceInfo& info, bool bWithStrings);
    /// String descriptor uIndex in US English, bounded by `USBDevice::kRequestTimeoutMs`;
    /// the text is untouched on failure.
    static bool getDescriptorString(DeviceInterface* pInterface, std::uint8_t uIndex,
                                    std::u16string& strText);

private:
    unsigned m_uService = 0;
    DeviceInterface* m_pDeviceInterface = nullptr;
    std::unique_ptr<std::uint8_t[]> m_pDescriptorBuffer;
};

} // namespace Vel::VHL2::DETAIL
