// The base of every event receiver.
#pragma once

#include "ui-framework/EventData.h"
#include "ui-framework/HEventTimer.h"

#include <cstdint>

namespace Vel::UIA
{

/// Receives events synchronously on the main thread: the handler runs to its end before the
/// sender goes on, and answers true when it handled the event. Senders call `sendEvent`
/// (`sendObserverEvent` for drag observers); receivers override `onEvent`.
class EventTarget
{
public:
    EventTarget() = default;
    EventTarget(const EventTarget&) = default;
    EventTarget& operator=(const EventTarget&) = default;
    /// Ends the master-timer subscriptions this target still holds.
    virtual ~EventTarget();

    /// Calls `onEvent` and answers its answer. `pData` is the payload record of `uId`.
    virtual bool sendEvent(std::uint32_t uId, EventData* pData);
    /// Calls `onObserverEvent`.
    virtual void sendObserverEvent(std::uint32_t uId, EventData* pData);
    /// Not handled.
    virtual bool onEvent(std::uint32_t uId, EventData* pData);
    /// Does nothing.
    virtual void onObserverEvent(std::uint32_t uId, EventData* pData);

    /// Subscribes to the master timer: `eEventTimer` arrives every `iPeriodMs` rounded to a
    /// multiple of the master period (at least one); higher `iOrderKey`s are served first
    /// within a tick. Null when no timer manager exists.
    HEventTimer setEventTimer(std::int32_t iPeriodMs, std::int32_t iOrderKey);
    /// Ends one of this target's subscriptions; also from inside its own timer event. Null,
    /// ended and other targets' handles are ignored, and so is everything without a manager.
    void killEventTimer(HEventTimer hTimer);
};

} // namespace Vel::UIA
