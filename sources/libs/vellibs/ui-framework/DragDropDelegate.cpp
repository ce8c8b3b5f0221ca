// The installed drag-and-drop delegate and the payload questions that go to it.
#include "ui-framework/EventData.h"
#include "ui-framework/IDragDropDelegate.h"
#include "ui-framework/NOPDragDropDelegate.h"

#include <utility>

namespace Vel::UIA
{

namespace
{
std::unique_ptr<IDragDropDelegate>& installed()
{
    // Made on first use: a payload question may come before the delegate's static turn.
    static std::unique_ptr<IDragDropDelegate> s_upDelegate =
        std::make_unique<NOPDragDropDelegate>();
    return s_upDelegate;
}
} // namespace

void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> upDelegate)
{
    if (!upDelegate)
        upDelegate = std::make_unique<NOPDragDropDelegate>();
    // The previous one goes only once the new one answers.
    std::unique_ptr<IDragDropDelegate> upPrevious =
        std::exchange(installed(), std::move(upDelegate));
}

IDragDropDelegate& getDragDropDelegate()
{
    return *installed();
}

DragDropData* DNDDelegate::getInternalDragDropData(const DragEventData& data)
{
    return getDragDropDelegate().getInternalDragDropData(data);
}

bool DragEventData::getFormat(ClipBoardFormat& format) const
{
    return getDragDropDelegate().getFormat(*this, format);
}

bool DragEventData::containsFormat(const ClipBoardFormatHandle& handle) const
{
    return getDragDropDelegate().containsFormat(*this, handle);
}

} // namespace Vel::UIA
