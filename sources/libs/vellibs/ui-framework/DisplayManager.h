// The list of displays and their arrangement, kept by the platform half.
#pragma once

#include "gp/Rect.h"
#include "ui-framework/Display.h"

#include <vector>

namespace Vel::UIA
{

/// The platform half fills the list and the union on every display change. Main thread only.
class DisplayManager
{
public:
    static inline std::vector<Display> s_collDisplays;
    /// The union of all display frames; empty while the list is.
    static inline GP::Rect s_rectDisplayBounds;
    /// Some display lies above or below the one before it in the list.
    static inline bool s_bVerticalDisplays = false;

    /// Sets `s_bVerticalDisplays` from the list's order: a display whose horizontal range
    /// (edges included) holds the centre of the display before it is stacked vertically.
    static void detectVerticalLayout();
};

} // namespace Vel::UIA
