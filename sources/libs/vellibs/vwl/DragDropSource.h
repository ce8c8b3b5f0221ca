// The drag-source side of every widget.
#pragma once

#include "ui-framework/DropSource.h"
#include "ui-framework/EventData.h"

#include <cstdint>
#include <functional>

namespace Vel::VWL
{

class Pane;

/// A drag-start detector fed with widget mouse events, with an optional can-start test and
/// an optional callback run when a drag starts. No widget of this program installs either.
class DragDropSource : public UIA::DropSource
{
public:
    /// False without a test.
    bool canDragStart(const GP::Point& position) const override;

    /// 0: pass the event on to `onMouse`, 1: consumed, 2: a drag started (the pane's hover
    /// and pressed widgets are reset first).
    int handleDragDropSourceMouse(std::uint32_t uWidgetId, UIA::MouseEventData* pData, Pane* pPane);

    void setDragStartCallback(std::function<void(UIA::MouseEventData*)> fn)
    {
        m_fnDragStart = std::move(fn);
    }
    void setCanDragStartTest(std::function<bool(const GP::Point&)> fn)
    {
        m_fnCanDragStart = std::move(fn);
    }

private:
    std::function<void(UIA::MouseEventData*)> m_fnDragStart;
    std::function<bool(const GP::Point&)> m_fnCanDragStart;
};

} // namespace Vel::VWL
