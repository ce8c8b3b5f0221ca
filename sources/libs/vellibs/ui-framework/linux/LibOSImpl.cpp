// The framework library's platform steps on GTK.
#include "ui-framework/LibOSImpl.h"

#include "ui-framework/linux/Keys.h"

namespace Vel::UIA::DETAIL
{

bool LibOSImpl::initKeys()
{
    return Keys::init();
}

void LibOSImpl::deInitKeys()
{
    Keys::deInit();
}

} // namespace Vel::UIA::DETAIL
