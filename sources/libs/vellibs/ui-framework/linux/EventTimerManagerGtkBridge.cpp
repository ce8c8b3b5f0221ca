// The master event timer's platform timer on the GLib main loop.
#include "ui-framework/linux/EventTimerManagerGtkBridge.h"

#include "gp/linux/GLibRef.h"

#include <algorithm>

namespace Vel::UIA
{

std::unique_ptr<AbstractEventTimerManagerOsBridge>
AbstractEventTimerManagerOsBridge::create(EventTimerManager& manager)
{
    return std::make_unique<EventTimerManagerGtkBridge>(manager);
}

/// Shared by the bridge, the armed source and a tick under way.
struct EventTimerManagerGtkBridge::tTimer
{
    /// Null once deinstalled: a tick that still runs then arms nothing more.
    AbstractEventTimerManagerOsBridge* pBridge = nullptr;
    guint uPeriodMs = 0;
    GP::DETAIL::UniqueAttachedGSource pArmed;
};

EventTimerManagerGtkBridge::EventTimerManagerGtkBridge(EventTimerManager& manager)
    : AbstractEventTimerManagerOsBridge(manager)
{
}

EventTimerManagerGtkBridge::~EventTimerManagerGtkBridge()
{
    deinstall();
}

void EventTimerManagerGtkBridge::install(std::chrono::milliseconds period)
{
    if (m_pTimer)
        return;
    m_pTimer = std::make_shared<tTimer>();
    m_pTimer->pBridge = this;
    m_pTimer->uPeriodMs = static_cast<guint>(
        std::clamp<std::chrono::milliseconds::rep>(period.count(), 0, G_MAXUINT));
    arm(m_pTimer);
}

void EventTimerManagerGtkBridge::deinstall()
{
    if (!m_pTimer)
        return;
    m_pTimer->pBridge = nullptr;
    // The pending source goes with its reference; a tick under way keeps its own.
    m_pTimer->pArmed.reset();
    m_pTimer.reset();
}

GSource* EventTimerManagerGtkBridge::getArmedSource() const
{
    return m_pTimer ? m_pTimer->pArmed.get() : nullptr;
}

void EventTimerManagerGtkBridge::arm(const std::shared_ptr<tTimer>& pTimer)
{
    GSource* pSource = g_timeout_source_new(pTimer->uPeriodMs);
    g_source_set_priority(pSource, kPriority);
    g_source_set_name(pSource, "master event timer");
    g_source_set_callback(pSource, &onTick, new std::shared_ptr<tTimer>(pTimer),
                          [](gpointer pData)
                          { delete static_cast<std::shared_ptr<tTimer>*>(pData); });
    g_source_attach(pSource, nullptr);
    // Replaces the source that fired, if any: it is dispatching and ends with its tick.
    pTimer->pArmed.reset(pSource);
}

gboolean EventTimerManagerGtkBridge::onTick(gpointer pData)
{
    // A copy: this tick keeps the timer even when a subscriber deinstalls.
    const std::shared_ptr<tTimer> pTimer = *static_cast<std::shared_ptr<tTimer>*>(pData);
    AbstractEventTimerManagerOsBridge* pBridge = pTimer->pBridge;
    if (!pBridge)
        return G_SOURCE_REMOVE;
    arm(pTimer);
    pBridge->notifySubscribers();
    return G_SOURCE_REMOVE;
}

} // namespace Vel::UIA
