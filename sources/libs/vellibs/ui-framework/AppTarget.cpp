// Which target serves the accelerator map.
#include "ui-framework/AppTarget.h"

namespace Vel::UIA
{

int& AppTarget::instance()
{
    static int s_iTarget = 0;
    return s_iTarget;
}

} // namespace Vel::UIA
