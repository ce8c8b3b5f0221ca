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
};

} // namespace Vel::UIA
