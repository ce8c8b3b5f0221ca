// How the platform's launch code starts and stops the current application module.
#include "ui-framework/AppModuleStartup.h"

#include "ui-framework/AppModule.h"
#include "ui-framework/ResourceFacade.h"

namespace Vel::UIA::DETAIL
{

bool AppModuleStartup::init()
{
    AppModule* pModule = AppModule::getCurrentModule();
    return pModule && pModule->create();
}

void AppModuleStartup::deInit()
{
    AppModule* pModule = AppModule::getCurrentModule();
    if (!pModule)
        return;
    pModule->deInit(pModule->getInitResult());
    // Left to the module's destructor, the application would go during static destruction,
    // after the libraries and platform services it still uses.
    pModule->destroyApplication();
    ResourceFacade::clearResourceMap();
}

} // namespace Vel::UIA::DETAIL
