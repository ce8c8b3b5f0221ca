// The tests' menu globals: the framework library starts and stops them.
#include "ui-framework/HMenu.h"

namespace Vel::UIA
{

bool HMenu::globalInit()
{
    s_bInit = true;
    return true;
}

void HMenu::globalDeinit()
{
    s_bInit = false;
}

} // namespace Vel::UIA
