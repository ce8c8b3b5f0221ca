// The file name of a picture's high-resolution variant.
#pragma once

#include <string>

namespace Vel::UIA
{

/// `name` itself at a scale of exactly 1.0; at any other scale the name with "@2x" before
/// its extension (the part from the file name's last dot; a leading dot alone is one).
std::string resolveHiDPIUrl(const std::string& name, float fScale);

} // namespace Vel::UIA
