// The framework library's start-up and shut-down.
#include "ui-framework/Lib.h"

#include "ui-framework/AsyncEventTargetImpl.h"
#include "ui-framework/CursorManager.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/LibOSImpl.h"
#include "ui-framework/Window.h"

namespace Vel::UIA
{

namespace DETAIL
{
// Brings the process-wide services up in a fixed order and takes them down in reverse. Every step
// passes through start or stop, which consult this hook first, so a null hook means each step
// simply runs. A failed start leads straight into the full shutdown.
bool (*s_pfnLibStepHook)(eLibStep eStep, bool bStart) = nullptr;
} // namespace DETAIL

namespace
{

using DETAIL::eLibStep;

bool allowed(eLibStep eStep, bool bStart)
{
    return !DETAIL::s_pfnLibStepHook || DETAIL::s_pfnLibStepHook(eStep, bStart);
}

bool start(eLibStep eStep, bool (*pfnStart)())
{
    return allowed(eStep, true) && pfnStart();
}

void stop(eLibStep eStep, void (*pfnStop)())
{
    // The hook's answer is dropped, so it can observe a stop but not prevent it.
    allowed(eStep, false);
    pfnStop();
}

} // namespace

bool Lib::init()
{
    // The && chain ends at the first failure: if the windows fail, cursors and asynchronous events
    // are not started.
    const bool bStarted =
        start(eLibStep::eKeys, &DETAIL::LibOSImpl::initKeys) &&
        start(eLibStep::eMenus, &HMenu::globalInit) &&
        start(eLibStep::eWindows, &Window::globalInit) &&
        start(eLibStep::eCursors, &CursorManager::init) &&
        start(eLibStep::eAsyncEvents, [] { return AsyncEventTargetImpl::init(false); });
    if (!bStarted)
    {
        deInit();
        return false;
    }
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    stop(eLibStep::eAsyncEvents, &AsyncEventTargetImpl::deInit);
    stop(eLibStep::eCursors, &CursorManager::deInit);
    stop(eLibStep::eWindows, &Window::globalDeinit);
    stop(eLibStep::eMenus, &HMenu::globalDeinit);
    stop(eLibStep::eKeys, &DETAIL::LibOSImpl::deInitKeys);
    s_bInitialized = false;
}

} // namespace Vel::UIA
