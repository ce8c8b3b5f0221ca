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
    class OSImpl;

    static inline std::vector<Display> s_collDisplays;
    /// The union of all display frames and of (0, 0, 1, 1), which it is while the list is empty.
    static inline GP::Rect s_rectDisplayBounds;
    /// Some display lies above or below the one before it in the list.
    static inline bool s_bVerticalDisplays = false;
    static inline bool s_bInited = false;
    /// Set by the application object: called after each refresh that a display change set
    /// off, to send the application the display-change event (10005). Null while there is no
    /// application.
    static inline void (*s_pfnNotifyApplication)() = nullptr;

    /// Once: follows the platform's display changes and builds the list. Answers whether the
    /// list is not empty; later calls only answer.
    static bool init();
    /// Once after `init`: empties the list, stops following the changes and drops every
    /// refresh still pending.
    static void deInit();
    /// Rebuilds the list, the union and the vertical flag from the platform's displays.
    static void onDisplayChange();

    /// Sets `s_bVerticalDisplays` from the list's order: a display whose horizontal range
    /// (edges included) holds the centre of the display before it is stacked vertically.
    static void detectVerticalLayout();
};

} // namespace Vel::UIA
