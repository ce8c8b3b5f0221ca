// System sleep and wake notifications for the application object.
#include "ui-framework/PowerManager.h"

#include <utility>

namespace Vel::UIA
{

namespace
{
PowerManager::Callback g_onSystemSleep;
PowerManager::Callback g_onSystemWake;
bool g_sleepModeEnabled = true;
/// The manager whose callables are stored.
const PowerManager* g_pCurrent = nullptr;

void call(const PowerManager::Callback& fnCallback)
{
    // Through a copy: the callable may end the power manager, which empties the statics.
    if (PowerManager::Callback fnCall = fnCallback)
        fnCall();
}
} // namespace

PowerManager::PowerManager(Callback onSleep, Callback onWake)
{
    g_onSystemSleep = std::move(onSleep);
    g_onSystemWake = std::move(onWake);
    g_pCurrent = this;
    createOSImpl();
}

PowerManager::~PowerManager()
{
    destroyOSImpl();
    if (g_pCurrent != this)
        return;
    g_onSystemSleep = nullptr;
    g_onSystemWake = nullptr;
    g_pCurrent = nullptr;
}

void PowerManager::notifySystemSleep()
{
    call(g_onSystemSleep);
}

void PowerManager::notifySystemWake()
{
    call(g_onSystemWake);
}

bool PowerManager::isSleepModeEnabled()
{
    return g_sleepModeEnabled;
}

} // namespace Vel::UIA
