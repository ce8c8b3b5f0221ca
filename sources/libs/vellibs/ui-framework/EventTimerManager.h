// The master event timer: one platform timer drives every periodic event of the process.
#pragma once

#include "ui-framework/EventTimerSubscription.h"
#include "ui-framework/HEventTimer.h"

#include <boost/intrusive/list.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vel::UIA
{

class AbstractEventTimerManagerOsBridge;
class EventTarget;

/// Counts the subscriptions of event targets down on every master tick and sends each due
/// target `eEventTimer`. The platform timer runs exactly while a subscription exists. The
/// newest manager is the process-wide one that `EventTarget::setEventTimer` uses; the
/// application object owns it. Main thread only; it must not be destroyed from inside one
/// of its own timer events.
class EventTimerManager
{
public:
    static constexpr std::uint32_t kDefaultMasterPeriodMs = 40;

    /// Creates the platform bridge and becomes the process-wide manager.
    EventTimerManager();
    /// Frees the remaining subscriptions without telling their targets and stops being the
    /// process-wide manager (when it still is).
    ~EventTimerManager();
    EventTimerManager(const EventTimerManager&) = delete;
    EventTimerManager& operator=(const EventTimerManager&) = delete;

    /// The process-wide manager; null while none exists.
    static EventTimerManager* getSingleton();

    /// ms.
    std::uint32_t getMasterTimerTimeout() const { return m_uMasterPeriod; }
    /// Takes a new master period in ms only while nothing is subscribed; 0 and periods above
    /// the signed 32-bit range are ignored, silently like the others.
    void setMasterTimerTimeout(std::uint32_t uPeriodMs);

    /// The wall-clock time the last tick started; the epoch before the first one.
    std::chrono::system_clock::time_point getLastTickTime() const { return m_lastTickTime; }
    /// The platform timer; for the platform half and its tests.
    AbstractEventTimerManagerOsBridge& getOSBridge() const { return *m_pOSBridge; }
    /// Subscriptions in the list, with ended ones whose delivery is still running.
    std::size_t getSubscriptionCount() const { return m_collSubscriptions.size(); }

    /// `iPeriodMs` as a subscription's period: at least one master period, else rounded to
    /// the nearest multiple, a remainder of exactly half rounding down (40: 60 gives 40, 61
    /// gives 80). Stays within the signed 32-bit range.
    static std::int32_t roundPeriod(std::int32_t iPeriodMs, std::uint32_t uMasterPeriodMs);

private:
    friend class AbstractEventTimerManagerOsBridge;
    friend class EventTarget;

    using SubscriptionList = boost::intrusive::list<DETAIL::EventTimerSubscription,
                                                    boost::intrusive::constant_time_size<true>>;

    static void setSingleton(EventTimerManager* pManager);

    /// One master tick: walks the list once, allocating nothing.
    void notifySubscribers();
    HEventTimer subscribe(EventTarget& target, std::int32_t iPeriodMs, std::int32_t iOrderKey);
    /// Looks the handle up first: an ended subscription's memory is never read.
    void unsubscribe(EventTarget& target, HEventTimer hTimer);
    void unsubscribeAll(EventTarget& target);
    /// Ends one subscription now or, while it is busy, after its delivery.
    void end(DETAIL::EventTimerSubscription& subscription);
    void release(DETAIL::EventTimerSubscription& subscription);

    std::unique_ptr<AbstractEventTimerManagerOsBridge> m_pOSBridge;
    std::uint32_t m_uMasterPeriod = kDefaultMasterPeriodMs;
    std::chrono::system_clock::time_point m_lastTickTime;
    /// In delivery order: descending order key, equal keys in subscription order.
    SubscriptionList m_collSubscriptions;
};

} // namespace Vel::UIA
