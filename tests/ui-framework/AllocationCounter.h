// Counts the calls of the global operator new, for tests of code that must not allocate.
#pragma once

#include <cstddef>

namespace Vel::UIA::Test
{

/// Allocations through the global operator new (any form) on any thread so far.
std::size_t allocationCount();

} // namespace Vel::UIA::Test
