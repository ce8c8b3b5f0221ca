// One screen of the display list.
#pragma once

#include "gp/Rect.h"

namespace Vel::UIA
{

struct Display
{
    GP::Rect frame;        ///< in top-left screen coordinates
    GP::Rect visibleFrame; ///< the frame without menu bars and docks
    bool bHighResolution = false;
    bool bFlag2 = true; ///< set on every entry

    /// The display list's order: by top edge for a vertical arrangement, else by left edge.
    struct tSorter
    {
        bool bVertical = false;

        bool operator()(const Display& a, const Display& b) const
        {
            return bVertical ? a.frame.top < b.frame.top : a.frame.left < b.frame.left;
        }
    };
};

} // namespace Vel::UIA
