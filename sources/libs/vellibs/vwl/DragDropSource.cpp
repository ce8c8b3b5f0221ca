// Widget mouse events into the drag-start detector.
#include "vwl/DragDropSource.h"

#include "ui-framework/EventIds.h"
#include "vwl/Pane.h"

namespace Vel::VWL
{

namespace
{
// Widget mouse ids of the left button.
constexpr std::uint32_t kLeftPressed = 100002;
constexpr std::uint32_t kLeftReleased = 100008;
constexpr std::uint32_t kLeftDragged = 100026;
} // namespace

bool DragDropSource::canDragStart(const GP::Point& position) const
{
    // The test for an empty function comes first, because calling an empty std::function throws.
    return m_fnCanDragStart && m_fnCanDragStart(position);
}

int DragDropSource::handleDragDropSourceMouse(std::uint32_t uWidgetId, UIA::MouseEventData* pData,
                                              Pane* pPane)
{
    switch (uWidgetId)
    {
    case UIA::eEventMouseExit:
        // The detector's answer is dropped, so an exit is passed on whatever the detector makes of
        // it.
        handleDropSourceMouseEvent(UIA::eEventMouseExit, pData);
        return 0;
    case kLeftPressed:
        return handleDropSourceMouseEvent(UIA::eEventMouseButton, pData);
    case kLeftReleased:
        // Press and release reach the detector under the same button id, but the release's answer
        // is dropped, so a release is not consumed here.
        handleDropSourceMouseEvent(UIA::eEventMouseButton, pData);
        return 0;
    case kLeftDragged:
    {
        const int iResult = handleDropSourceMouseEvent(UIA::eEventMouseDrag, pData);
        if (iResult != 2)
            return iResult;
        // The pane is reset before the callback runs, so the callback already finds it without
        // hovered or pressed widgets.
        if (pPane)
            pPane->resetOverAndDown();
        if (m_fnDragStart)
            m_fnDragStart(pData);
        return 2;
    }
    default:
        return 0;
    }
}

} // namespace Vel::VWL
