// The framework library's platform steps: the keyboard tables of the platform half.
#pragma once

namespace Vel::UIA::DETAIL
{

/// Defined by the one platform half linked into the program.
struct LibOSImpl
{
    /// Builds the keyboard tables; false when they cannot be had.
    static bool initKeys();
    /// Harmless when `initKeys` never ran or failed.
    static void deInitKeys();
};

} // namespace Vel::UIA::DETAIL
