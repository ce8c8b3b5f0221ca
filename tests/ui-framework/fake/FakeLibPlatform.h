// The tests' keyboard tables.
#pragma once

namespace Vel::UIA::Fake::LibPlatform
{

/// Between the framework library's keys step and its stop.
inline bool s_bKeysBuilt = false;

} // namespace Vel::UIA::Fake::LibPlatform
