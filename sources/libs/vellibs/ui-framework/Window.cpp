// The window system's start and stop.
#include "ui-framework/Window.h"

namespace Vel::UIA
{

bool Window::globalInit()
{
    s_bGlobalInit = true;
    return true;
}

void Window::globalDeinit()
{
    s_bGlobalInit = false;
}

} // namespace Vel::UIA
