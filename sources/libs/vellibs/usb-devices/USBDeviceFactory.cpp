// The device factory's portable side: callbacks, the initialised flag and one-shot scans.
#include "usb-devices/USBDeviceFactory.h"

#include "usb-devices/USBDeviceFactoryOSImpl.h"

#include <utility>

namespace Vel::VHL2
{

USBDeviceFactory::USBDeviceFactory()
{
    createOSImpl();
}

USBDeviceFactory::~USBDeviceFactory()
{
    deInit();
    destroyOSImpl();
}

void USBDeviceFactory::setCallbacks(DeviceCallback added, DeviceCallback removed)
{
    m_fnDeviceAdded = std::move(added);
    m_fnDeviceRemoved = std::move(removed);
}

bool USBDeviceFactory::initWithDeviceFilter(const USBDeviceFilter& filter, bool bKeepWatching)
{
    if (filter.registryClassName.empty())
        return false;
    if (m_bInitialized)
        deInit();
    m_bInitialized = m_pImpl->initWithDeviceFilter(filter, bKeepWatching);
    // One-shot: every present device has been reported by now. A refused start is not left
    // half-armed either.
    if (!bKeepWatching || !m_bInitialized)
        m_pImpl->deInit();
    return m_bInitialized;
}

void USBDeviceFactory::deInit()
{
    m_bInitialized = false;
    m_pImpl->deInit();
}

// createOSImpl, the platform's factory, is defined beside the platform half.
void USBDeviceFactory::destroyOSImpl()
{
    delete m_pImpl;
    m_pImpl = nullptr;
}

bool USBDeviceFilter::getDeviceInfoForOSHandle(const USBDeviceOSHandle& handle, USBDeviceInfo& info,
                                               bool bWithStrings) const
{
    return USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(handle, *this, info, bWithStrings);
}

} // namespace Vel::VHL2
