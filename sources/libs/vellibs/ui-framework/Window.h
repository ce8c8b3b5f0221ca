// A framework window, and the window system's start and stop.
#pragma once

#include "ui-framework/WindowBase.h"

namespace Vel::UIA
{

class Window : public WindowBase
{
public:
    Window() = default;

    /// Called by the framework's start-up; sets the window-system flag. Always true.
    static bool globalInit();
    /// Called by the framework's shut-down; clears the flag, also when never set.
    static void globalDeinit();
    static bool isGlobalInitialized() { return s_bGlobalInit; }

private:
    static inline bool s_bGlobalInit = false;
};

} // namespace Vel::UIA
