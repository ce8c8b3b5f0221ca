// Whether another copy of this program already runs for the user.
#pragma once

#include <string>

namespace Vel::UIA
{

class ApplicationInstanceSingleton
{
public:
    /// Passed to the check, which does not use it.
    enum Mode
    {
        eModeDefault = 0,
    };

    /// False for an empty name; otherwise true when another process of the same user holds
    /// the instance of this program's bundle identifier. The first call that answers false
    /// makes this process the holder until it exits, so later calls here answer false too.
    /// The platform half defines it; it reports no errors.
    static bool hasConflictingInstance(const std::string& strInstanceName,
                                       Mode eMode = eModeDefault);
};

} // namespace Vel::UIA
