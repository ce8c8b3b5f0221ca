// The portable side of a USB device handle: its state, requests and disconnection.
#include "usb-devices/USBDevice.h"

#include "usb-devices/USBDeviceOSImpl.h"

#include <mutex>

namespace Vel::VHL2
{

USBDevice::USBDevice()
{
    createOSImpl();
}

USBDevice::~USBDevice()
{
    destroyOSImpl();
}

void USBDevice::disconnect()
{
    std::lock_guard<std::recursive_mutex> lock(m_pImpl->getMutex());
    m_uHandle = 0;
    m_bConnected = false;
    m_pImpl->disconnect();
}

USBDevice::Status USBDevice::controlTransfer(Request& request, unsigned timeoutMs)
{
    std::lock_guard<std::recursive_mutex> lock(m_pImpl->getMutex());
    if (!m_pImpl->hasDeviceInterface())
        return kStatusNotConnected;
    Request platformRequest = request;
    platformRequest.uBytesTransferred = 0;
    const Status status = m_pImpl->deviceRequest(platformRequest, timeoutMs);
    if (status == kStatusSuccess)
        request.uBytesTransferred = platformRequest.uBytesTransferred;
    return status;
}

void USBDevice::postConnect()
{
}

// createOSImpl, the platform's factory, is defined beside the platform half.
void USBDevice::destroyOSImpl()
{
    delete m_pImpl;
    m_pImpl = nullptr;
}

} // namespace Vel::VHL2
