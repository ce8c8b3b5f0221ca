// Start and stop of the widget library.
#include "vwl/Lib.h"

#include "gp/Assertion.h"
#include "gp/Region.h"
#include "vwl/ManagerContainer.h"

namespace Vel::VWL
{

// Starts and stops the library's shared state: regions come up before the manager container and go
// down after it, and s_initialized tells deInit whether there is anything to undo.
bool Lib::s_initialized = false;
std::unique_ptr<ManagerContainer> Lib::s_managerContainer;
bool Lib::s_searchSkinDirectory = false;
bool Lib::s_useLegacyAlphaCompositing = false;
bool Lib::s_useFontHinting = false;

bool Lib::init()
{
    if (s_initialized)
        GP::Assertion::DoFail("sources/libs/vellibs/vwl/Core/src/Init_VWL", 27, nullptr);
    GP::Region::init();
    s_managerContainer = std::make_unique<ManagerContainer>();
    s_initialized = true;
    return true;
}

void Lib::deInit()
{
    if (!s_initialized)
        return;
    s_managerContainer.reset();
    GP::Region::deInit();
    // Cleared at the end, so a second deInit returns at once and init may run again.
    s_initialized = false;
}

} // namespace Vel::VWL
