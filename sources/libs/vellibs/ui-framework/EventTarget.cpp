// The base of every event receiver.
#include "ui-framework/EventTarget.h"

#include "ui-framework/DragDropManager.h"
#include "ui-framework/EventTimerManager.h"

namespace Vel::UIA
{

EventTarget::~EventTarget()
{
    // A subscription outliving its target would send the next tick to a destroyed object.
    if (EventTimerManager* pManager = EventTimerManager::getSingleton())
        pManager->unsubscribeAll(*this);
    // Nor may a running drag send to it.
    DragDropManager::onTargetDestroyed(this);
}

bool EventTarget::sendEvent(std::uint32_t uId, EventData* pData)
{
    return onEvent(uId, pData);
}

void EventTarget::sendObserverEvent(std::uint32_t uId, EventData* pData)
{
    onObserverEvent(uId, pData);
}

bool EventTarget::onEvent(std::uint32_t, EventData*)
{
    return false;
}

void EventTarget::onObserverEvent(std::uint32_t, EventData*)
{
}

HEventTimer EventTarget::setEventTimer(std::int32_t iPeriodMs, std::int32_t iOrderKey)
{
    EventTimerManager* pManager = EventTimerManager::getSingleton();
    return pManager ? pManager->subscribe(*this, iPeriodMs, iOrderKey) : nullptr;
}

void EventTarget::killEventTimer(HEventTimer hTimer)
{
    if (EventTimerManager* pManager = EventTimerManager::getSingleton())
        pManager->unsubscribe(*this, hTimer);
}

} // namespace Vel::UIA
