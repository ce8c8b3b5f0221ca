// The arrangement of the displays.
#include "ui-framework/DisplayManager.h"

#include <cstdint>

namespace Vel::UIA
{

void DisplayManager::detectVerticalLayout()
{
    s_bVerticalDisplays = false;
    // -1 before the first display: no range holds it unless the display starts left of 0.
    std::int64_t iReferenceX = -1;
    for (const Display& display : s_collDisplays)
    {
        const GP::Rect& frame = display.frame;
        // As unsigned differences from the left edge, which also rules out x < left; wide
        // enough that no edge overflows.
        const std::uint64_t uOffset =
            static_cast<std::uint64_t>(iReferenceX - static_cast<std::int64_t>(frame.left));
        const std::uint64_t uWidth = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(frame.right) - static_cast<std::int64_t>(frame.left));
        if (uOffset <= uWidth)
        {
            s_bVerticalDisplays = true;
            return;
        }
        // Halved toward minus infinity, also for a reversed (negative-width) frame.
        iReferenceX = frame.left + ((static_cast<std::int64_t>(frame.right) - frame.left) >> 1);
    }
}

} // namespace Vel::UIA
