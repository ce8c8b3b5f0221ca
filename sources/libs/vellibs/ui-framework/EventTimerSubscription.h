// One subscription to the master timer: a node of the manager's intrusive list.
#pragma once

#include <boost/intrusive/list_hook.hpp>

#include <cstdint>

namespace Vel::UIA
{

class EventTarget;

namespace DETAIL
{

/// Allocated when a target subscribes and freed when the subscription ends, so a tick walks
/// the list without allocating. Owned by the `EventTimerManager` whose list holds it.
struct EventTimerSubscription : boost::intrusive::list_base_hook<>
{
    std::int32_t iPeriod = 0;       ///< ms, a multiple of the master period, at least one
    std::int32_t iCountdown = 0;    ///< ms until the next delivery
    std::int32_t iOrderKey = 0;     ///< higher keys are served first within a tick
    EventTarget* pTarget = nullptr; ///< not owned
    /// Deliveries to this subscription now running (more than one in a nested tick).
    std::int32_t iBusyCount = 0;
    /// Ended while busy: gets no more events and is freed when the busy count returns to 0.
    bool bKilled = false;

    /// One master tick of `iMasterPeriod` ms: true when the event is due now (the countdown
    /// then starts again). A due time missed by more than half a master period is skipped
    /// and the countdown keeps the phase. For periods of at least one master period.
    bool countDown(std::int32_t iMasterPeriod);
};

} // namespace DETAIL

} // namespace Vel::UIA
