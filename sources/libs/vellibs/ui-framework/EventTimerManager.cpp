// The master event timer.
#include "ui-framework/EventTimerManager.h"

#include "ui-framework/AbstractEventTimerManagerOsBridge.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/EventTarget.h"

#include <algorithm>
#include <limits>

namespace Vel::UIA
{

namespace
{
// Not owned. The constructor and destructor set it, and `EventTarget` reads it for each timer
// call, so it must be null once no manager is left.
EventTimerManager* gEventTimerManagerSingleton = nullptr;

// Held in 64 bits so that `roundPeriod` can step past the signed 32-bit limit and still compare.
constexpr std::int64_t kMaxPeriod = std::numeric_limits<std::int32_t>::max();
} // namespace

// `m_pOSBridge` is the first member, so `create` gets a manager whose period and list are not yet
// constructed and must not use them there.
EventTimerManager::EventTimerManager()
    : m_pOSBridge(AbstractEventTimerManagerOsBridge::create(*this))
{
    // A later manager replaces an earlier one here, and the earlier one is not restored when the
    // later one goes.
    setSingleton(this);
}

EventTimerManager::~EventTimerManager()
{
    // With an empty list the timer is already off: `release` stops it with the last subscription.
    if (!m_collSubscriptions.empty())
        m_pOSBridge->deinstall();
    // An older manager destroyed after a newer one was created must not unregister the newer one.
    if (gEventTimerManagerSingleton == this)
        setSingleton(nullptr);
    // The intrusive list doesn't own its nodes, so each is unlinked and deleted here.
    m_collSubscriptions.clear_and_dispose([](DETAIL::EventTimerSubscription* pSubscription)
                                          { delete pSubscription; });
}

EventTimerManager* EventTimerManager::getSingleton()
{
    return gEventTimerManagerSingleton;
}

void EventTimerManager::setSingleton(EventTimerManager* pManager)
{
    gEventTimerManagerSingleton = pManager;
}

void EventTimerManager::setMasterTimerTimeout(std::uint32_t uPeriodMs)
{
    // Existing periods are multiples of the master period and the platform timer was installed
    // with it, so a change under running subscriptions would break both.
    if (uPeriodMs == 0 || uPeriodMs > kMaxPeriod || !m_collSubscriptions.empty())
        return;
    m_uMasterPeriod = uPeriodMs;
}

std::int32_t EventTimerManager::roundPeriod(std::int32_t iPeriodMs, std::uint32_t uMasterPeriodMs)
{
    const std::int64_t iMaster = uMasterPeriodMs;
    // Zero and negative requests end here too.
    if (iPeriodMs <= iMaster)
        return static_cast<std::int32_t>(iMaster);
    const std::int64_t iRemainder = iPeriodMs % iMaster;
    std::int64_t iPeriod = iPeriodMs - iRemainder;
    if (iRemainder > iMaster / 2)
        iPeriod += iMaster;
    // Rounding up can leave the 32-bit range: with a master period of 1000, 2147483647 becomes
    // 2147484000 and is taken back to 2147483000.
    if (iPeriod > kMaxPeriod)
        iPeriod -= iMaster;
    return static_cast<std::int32_t>(iPeriod);
}

HEventTimer EventTimerManager::subscribe(EventTarget& target, std::int32_t iPeriodMs,
                                         std::int32_t iOrderKey)
{
    auto* pSubscription = new DETAIL::EventTimerSubscription;
    pSubscription->iPeriod = roundPeriod(iPeriodMs, m_uMasterPeriod);
    pSubscription->iCountdown = pSubscription->iPeriod;
    pSubscription->iOrderKey = iOrderKey;
    pSubscription->pTarget = &target;

    const bool bWasEmpty = m_collSubscriptions.empty();
    // Finds the first lower key, so equal keys keep their order of arrival: a new 5 in 10, 5, 0
    // goes before the 0.
    auto itBefore = std::find_if(m_collSubscriptions.begin(), m_collSubscriptions.end(),
                                 [iOrderKey](const DETAIL::EventTimerSubscription& subscription)
                                 { return subscription.iOrderKey < iOrderKey; });
    m_collSubscriptions.insert(itBefore, *pSubscription);
    // Only the first subscription starts the timer. A handler that ends its only subscription and
    // subscribes again finds the old node still linked, so the timer just runs on.
    if (bWasEmpty)
        m_pOSBridge->install(std::chrono::milliseconds(m_uMasterPeriod));
    return pSubscription;
}

void EventTimerManager::unsubscribe(EventTarget& target, HEventTimer hTimer)
{
    if (!hTimer)
        return;
    auto it = std::find_if(m_collSubscriptions.begin(), m_collSubscriptions.end(),
                           [hTimer](const DETAIL::EventTimerSubscription& subscription)
                           { return &subscription == hTimer; });
    if (it == m_collSubscriptions.end() || it->pTarget != &target || it->bKilled)
        return;
    end(*it);
}

void EventTimerManager::unsubscribeAll(EventTarget& target)
{
    for (auto it = m_collSubscriptions.begin(); it != m_collSubscriptions.end();)
    {
        // Steps on before `end`, which may free the node the iterator stood on.
        DETAIL::EventTimerSubscription& subscription = *it++;
        if (subscription.pTarget == &target && !subscription.bKilled)
            end(subscription);
    }
}

void EventTimerManager::end(DETAIL::EventTimerSubscription& subscription)
{
    // A running `notifySubscribers` still uses a busy node after its handler returns, so the node
    // is only marked and the tick frees it.
    if (subscription.iBusyCount > 0)
        subscription.bKilled = true;
    else
        release(subscription);
}

void EventTimerManager::release(DETAIL::EventTimerSubscription& subscription)
{
    m_collSubscriptions.erase(m_collSubscriptions.iterator_to(subscription));
    delete &subscription;
    // This can run inside a tick, so the platform timer may be stopped from its own callback.
    if (m_collSubscriptions.empty())
        m_pOSBridge->deinstall();
}

void EventTimerManager::notifySubscribers()
{
    m_lastTickTime = std::chrono::system_clock::now();
    const auto iMasterPeriod = static_cast<std::int32_t>(m_uMasterPeriod);
    for (auto it = m_collSubscriptions.begin(); it != m_collSubscriptions.end();)
    {
        DETAIL::EventTimerSubscription& subscription = *it;
        // An ended subscription still busy further up the stack (a modal loop inside its own
        // event runs this tick) gets nothing more.
        if (!subscription.bKilled)
        {
            // Keeps the node, and with it `it`, valid while the handler ends this or other
            // subscriptions.
            ++subscription.iBusyCount;
            if (subscription.countDown(iMasterPeriod))
            {
                TimerEventData data;
                data.hTimer = &subscription;
                data.iPeriod = subscription.iPeriod;
                // The target may destroy itself in here, so nothing below touches `pTarget`.
                subscription.pTarget->sendEvent(eEventTimer, &data);
            }
            --subscription.iBusyCount;
        }
        // The successor is taken after the delivery, so that subscriptions added behind this
        // one meanwhile are served in this tick too.
        ++it;
        // In a nested tick the count falls from 2 to 1 and the node stays; the outer tick brings
        // it to 0 and frees it.
        if (subscription.bKilled && subscription.iBusyCount == 0)
            release(subscription);
    }
}

} // namespace Vel::UIA
