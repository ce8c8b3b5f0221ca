// The device notification service's listener list.
#include "gp/DeviceNotification.h"

#include <algorithm>

namespace Vel::GP
{

// Keeps the registered listeners and passes each volume change on to them. The platform side must
// be started by init before addListener accepts anyone, while removal works at any time. Adding,
// removing and notifying share one recursive mutex, held for the whole round, so other threads
// wait until the round ends.
std::recursive_mutex deviceNotificationListenerMutex;
bool DeviceNotification::m_bInit = false;
std::vector<DeviceNotificationListener*> DeviceNotification::m_collListeners;

bool DeviceNotification::init()
{
    // If initOS fails the flag stays false, so the next call tries again.
    if (!m_bInit)
        m_bInit = initOS();
    return true;
}

void DeviceNotification::deInit()
{
    if (!m_bInit)
        return;
    deInitOS();
    m_bInit = false;
}

void DeviceNotification::addListener(DeviceNotificationListener* pListener)
{
    if (!m_bInit || !pListener)
        return;
    std::lock_guard lock(deviceNotificationListenerMutex);
    // Duplicates are kept: a listener added twice is called twice per round and needs two
    // removals.
    m_collListeners.push_back(pListener);
}

void DeviceNotification::removeListener(DeviceNotificationListener* pListener)
{
    std::lock_guard lock(deviceNotificationListenerMutex);
    auto it = std::find(m_collListeners.begin(), m_collListeners.end(), pListener);
    if (it != m_collListeners.end())
        m_collListeners.erase(it);
}

void DeviceNotification::onVolumeChanged(DeviceNotificationListener::eState eNewState,
                                         const std::string& path)
{
    std::lock_guard lock(deviceNotificationListenerMutex);
    // Listeners may change the list while they are called: go through a copy, skipping the
    // ones that left it meanwhile.
    const std::vector<DeviceNotificationListener*> collRound = m_collListeners;
    for (DeviceNotificationListener* pListener : collRound)
    {
        // The pointer is only compared until it is found in the live list, so a listener that an
        // earlier one removed and destroyed is never touched.
        if (std::find(m_collListeners.begin(), m_collListeners.end(), pListener) !=
            m_collListeners.end())
            pListener->onVolumeChanged(eNewState, path);
    }
}

} // namespace Vel::GP
