// The controller line's texts.
#include "usb-devices/Controller.h"

namespace Vel::VHL2
{

const std::string Controller::controllerIDDontCare = "Don't care";

namespace ProductLine
{
const Vel::GP::StringCropper s_stringCropper(Vel::GP::StringCropper::eCropAppend, ".");
} // namespace ProductLine

} // namespace Vel::VHL2
