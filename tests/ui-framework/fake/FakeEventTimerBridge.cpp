// The tests' master-timer bridge.
#include "fake/FakeEventTimerBridge.h"

#include <algorithm>
#include <vector>

namespace Vel::UIA
{

namespace
{
// Makes a hand-driven bridge for each timer manager and lets a test find it by that manager.
// Constructor and destructor keep this list in step with the living bridges, so a lookup does not
// return a dead one. install and deinstall only change the shared record, and tick notifies
// subscribers only while the record says installed. The list has no lock.
std::vector<Fake::EventTimerBridge*> s_collBridges;
} // namespace

std::unique_ptr<AbstractEventTimerManagerOsBridge>
AbstractEventTimerManagerOsBridge::create(EventTimerManager& manager)
{
    return std::make_unique<Fake::EventTimerBridge>(manager);
}

namespace Fake
{

EventTimerBridge::EventTimerBridge(EventTimerManager& manager)
    : AbstractEventTimerManagerOsBridge(manager)
    , m_pRecord(std::make_shared<tRecord>())
{
    s_collBridges.push_back(this);
}

EventTimerBridge::~EventTimerBridge()
{
    // erase needs a valid iterator; the push_back in the constructor provides the entry found
    // here.
    s_collBridges.erase(std::find(s_collBridges.begin(), s_collBridges.end(), this));
    m_pRecord->bDestroyed = true;
    // Whoever still holds the record can read after the bridge is gone whether its timer was left
    // installed.
    m_pRecord->bInstalledAtDestruction = m_pRecord->bInstalled;
}

void EventTimerBridge::install(std::chrono::milliseconds period)
{
    ++m_pRecord->uInstallCalls;
    // A repeated install is counted but keeps the first period: 10 ms, then 20 ms, leaves
    // lastPeriod at 10 ms and uInstallCalls at 2.
    if (m_pRecord->bInstalled)
        return;
    m_pRecord->bInstalled = true;
    m_pRecord->lastPeriod = period;
}

void EventTimerBridge::deinstall()
{
    ++m_pRecord->uDeinstallCalls;
    m_pRecord->bInstalled = false;
}

bool EventTimerBridge::tick()
{
    if (!m_pRecord->bInstalled)
        return false;
    // Counted before the notification, so a subscriber that reads the record finds this tick
    // included.
    ++m_pRecord->uTicks;
    notifySubscribers();
    return true;
}

EventTimerBridge* EventTimerBridge::of(const EventTimerManager& manager)
{
    auto it = std::find_if(s_collBridges.begin(), s_collBridges.end(),
                           [&manager](const EventTimerBridge* pBridge)
                           { return &pBridge->m_manager == &manager; });
    return it != s_collBridges.end() ? *it : nullptr;
}

} // namespace Fake

} // namespace Vel::UIA
