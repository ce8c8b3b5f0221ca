// The tests' system handler of addresses.
#pragma once

#include <string>
#include <vector>

namespace Vel::UIA::Fake::External
{

/// The addresses the platform was asked to open, in order.
inline std::vector<std::string> s_collOpened;

} // namespace Vel::UIA::Fake::External
