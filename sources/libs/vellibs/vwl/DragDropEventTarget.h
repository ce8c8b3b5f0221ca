// The drop-target side of every widget: drag requests handed to registered handlers.
#pragma once

#include "ui-framework/EventData.h"
#include "ui-framework/EventTarget.h"

#include <cstdint>
#include <functional>
#include <list>

namespace Vel::UIA
{
struct DragDropData;
}

namespace Vel::VWL
{

/// An event target that answers drag requests (1300), drops (1301) and leaves (1303) through
/// handler records. No widget of this program registers one.
class DragDropEventTarget : public UIA::EventTarget
{
public:
    /// Accepts a request when `fnAccepts` agrees; `fnDrop` then takes the drop and `fnLeave`
    /// runs when the drag leaves. Empty functions refuse, do nothing.
    struct tDropHandler
    {
        std::function<bool(UIA::DragDropRequestEventData&)> fnAccepts;
        std::function<bool(UIA::DragDropReceiveEventData&)> fnDrop;
        std::function<void()> fnLeave;
    };
    /// A handler for in-process drag data of one registered format.
    struct tInternalDropHandler : tDropHandler
    {
        std::uint32_t uFormatId = 0;
        std::function<bool(UIA::DragDropRequestEventData&, const UIA::DragDropData&)> fnAcceptsData;
    };
    /// Runs when a drag this target observes leaves.
    struct tDragObserver
    {
        std::function<void()> fnLeft;
    };

    void addDropHandler(tDropHandler handler);
    void addInternalDropHandler(tInternalDropHandler handler);
    void addDragObserver(tDragObserver observer);

    bool onEvent(std::uint32_t uId, UIA::EventData* pData) override;
    void onObserverEvent(std::uint32_t uId, UIA::EventData* pData) override;

private:
    // Lists, so that the accepted handler's address stays valid while records are added.
    std::list<tDropHandler> m_collDropHandlers;
    std::list<tInternalDropHandler> m_collInternalDropHandlers;
    std::list<tDragObserver> m_collObservers;
    const tDropHandler* m_pAcceptedHandler = nullptr;
};

} // namespace Vel::VWL
