// The tests' power half.
#include "fake/FakePowerPlatform.h"

#include "ui-framework/PowerManager.h"

namespace Vel::UIA
{

namespace
{
// Counts the power managers that hold a platform part and forwards sleep and wake signals to
// PowerManager. Creation and destruction must pair up, since an extra destroy would wrap this
// unsigned count.
unsigned s_uRegistered = 0;
} // namespace

class PowerManager::OSImpl
{
};

void PowerManager::createOSImpl()
{
    m_pOSImpl = new OSImpl;
    ++s_uRegistered;
}

void PowerManager::destroyOSImpl()
{
    delete m_pOSImpl;
    m_pOSImpl = nullptr;
    --s_uRegistered;
}

namespace Fake
{

unsigned PowerPlatform::getRegisteredCount()
{
    return s_uRegistered;
}

void PowerPlatform::signalSleep()
{
    // Sent without looking at the count, so a test can signal even when no manager is registered.
    PowerManager::notifySystemSleep();
}

void PowerPlatform::signalWake()
{
    PowerManager::notifySystemWake();
}

} // namespace Fake

} // namespace Vel::UIA
