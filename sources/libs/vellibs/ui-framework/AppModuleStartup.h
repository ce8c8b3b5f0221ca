// How the platform's launch code starts and stops the current application module.
#pragma once

namespace Vel::UIA::DETAIL
{

class AppModuleStartup
{
public:
    /// The current module's `create`; false without a module. On false the platform ends
    /// the application at once.
    static bool init();
    /// The current module's `deInit` with its init result, then the end of an application
    /// the module left attached, then the resource map is cleared. Nothing without a module.
    static void deInit();
};

} // namespace Vel::UIA::DETAIL
