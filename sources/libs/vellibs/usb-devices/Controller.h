// Texts of the vendor's controller line. Nothing in the updater reads them.
#pragma once

#include "gp/StringCropper.h"

#include <string>

namespace Vel::VHL2
{

class Controller
{
public:
    /// The controller id that matches any controller.
    static const std::string controllerIDDontCare;
};

namespace ProductLine
{
/// Shortens product texts at their end with a "." (crop mode 1).
extern const Vel::GP::StringCropper s_stringCropper;
} // namespace ProductLine

} // namespace Vel::VHL2
