// The seam: what the portable side asks of the platform.
#pragma once

#include <string>

namespace DETAIL
{

std::string platformName();

} // namespace DETAIL
