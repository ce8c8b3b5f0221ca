// Drop-target handling of widgets.
#include "vwl/DragDropEventTarget.h"

#include "ui-framework/DragDropData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/IDragDropDelegate.h"

namespace Vel::VWL
{

// A drag-over picks the handler that later drop and leave events go to: internal handlers are
// asked first, then the general ones, in registration order, and the first to agree is remembered.
// A drop with no accepted handler is refused. Observers are kept apart from this choice and hear
// only of leaves.
void DragDropEventTarget::addDropHandler(tDropHandler handler)
{
    m_collDropHandlers.push_back(std::move(handler));
}

void DragDropEventTarget::addInternalDropHandler(tInternalDropHandler handler)
{
    m_collInternalDropHandlers.push_back(std::move(handler));
}

void DragDropEventTarget::addDragObserver(tDragObserver observer)
{
    m_collObservers.push_back(std::move(observer));
}

bool DragDropEventTarget::onEvent(std::uint32_t uId, UIA::EventData* pData)
{
    switch (uId)
    {
    case UIA::eEventDragOver:
    {
        // Each drag-over decides afresh, so a handler that accepted an earlier position gets no
        // drop once nothing accepts the current one.
        m_pAcceptedHandler = nullptr;
        auto* pRequest = static_cast<UIA::DragDropRequestEventData*>(pData);
        if (!pRequest)
            return false;
        if (!m_collInternalDropHandlers.empty())
        {
            if (const UIA::DragDropData* pDragData =
                    UIA::DNDDelegate::getInternalDragDropData(*pRequest))
            {
                for (const auto& handler : m_collInternalDropHandlers)
                {
                    // Here fnAcceptsData decides; the inherited fnAccepts of an internal handler
                    // is not asked.
                    if (handler.uFormatId == pDragData->getFormatId() && handler.fnAcceptsData &&
                        handler.fnAcceptsData(*pRequest, *pDragData))
                    {
                        // Kept as a pointer to the tDropHandler base, so drop and leave need not
                        // know which list it came from.
                        m_pAcceptedHandler = &handler;
                        return true;
                    }
                }
            }
        }
        for (const auto& handler : m_collDropHandlers)
        {
            if (handler.fnAccepts && handler.fnAccepts(*pRequest))
            {
                m_pAcceptedHandler = &handler;
                return true;
            }
        }
        return false;
    }
    case UIA::eEventDrop:
        if (m_pAcceptedHandler && m_pAcceptedHandler->fnDrop && pData)
            return m_pAcceptedHandler->fnDrop(*static_cast<UIA::DragDropReceiveEventData*>(pData));
        return false;
    case UIA::eEventDragLeft:
        if (m_pAcceptedHandler && m_pAcceptedHandler->fnLeave)
            m_pAcceptedHandler->fnLeave();
        // Cleared after fnLeave has run, so a later drop needs a new accepted drag-over.
        m_pAcceptedHandler = nullptr;
        return true;
    default:
        return false;
    }
}

void DragDropEventTarget::onObserverEvent(std::uint32_t uId, UIA::EventData*)
{
    if (uId != UIA::eEventDragLeft)
        return;
    for (const auto& observer : m_collObservers)
        if (observer.fnLeft)
            observer.fnLeft();
}

} // namespace Vel::VWL
