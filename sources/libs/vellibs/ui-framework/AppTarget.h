// Which target serves the accelerator map: 1 lets the native view consult it.
#pragma once

namespace Vel::UIA
{

class AppTarget
{
public:
    /// One process-wide integer, 0 at start; nothing in this program changes it.
    static int& instance();
};

} // namespace Vel::UIA
