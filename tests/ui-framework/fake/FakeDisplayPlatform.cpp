// The tests' display list: one display of 1920 x 1080, refreshed when a test says so.
#include "fake/FakeDisplayPlatform.h"

#include "ui-framework/DisplayManager.h"

namespace Vel::UIA
{

bool DisplayManager::init()
{
    ++Fake::DisplayPlatform::s_iInits;
    if (!s_bInited)
    {
        s_bInited = true;
        onDisplayChange();
    }
    return !s_collDisplays.empty();
}

void DisplayManager::deInit()
{
    ++Fake::DisplayPlatform::s_iDeInits;
    if (!s_bInited)
        return;
    s_bInited = false;
    s_collDisplays.clear();
}

void DisplayManager::onDisplayChange()
{
    s_collDisplays.assign(1, Display{});
    s_collDisplays.front().frame = {0, 0, 1920, 1080};
    s_rectDisplayBounds = s_collDisplays.front().frame;
    detectVerticalLayout();
}

namespace Fake
{

void DisplayPlatform::refresh()
{
    DisplayManager::onDisplayChange();
    if (DisplayManager::s_pfnNotifyApplication)
        DisplayManager::s_pfnNotifyApplication();
}

} // namespace Fake

} // namespace Vel::UIA
