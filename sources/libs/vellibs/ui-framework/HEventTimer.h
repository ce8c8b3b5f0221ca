// The handle of one master-timer subscription.
#pragma once

namespace Vel::UIA
{

namespace DETAIL
{
struct EventTimerSubscription;
} // namespace DETAIL

/// One subscription of an event target to the master timer; null means none. Valid from
/// `EventTarget::setEventTimer` until the subscription ends. Ending an ended one is ignored,
/// unless its memory has meanwhile gone to a later subscription of the same target.
using HEventTimer = DETAIL::EventTimerSubscription*;

} // namespace Vel::UIA
