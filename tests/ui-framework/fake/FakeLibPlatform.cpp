// The tests' keyboard tables: nothing to build.
#include "fake/FakeLibPlatform.h"

#include "ui-framework/LibOSImpl.h"

namespace Vel::UIA::DETAIL
{

bool LibOSImpl::initKeys()
{
    Fake::LibPlatform::s_bKeysBuilt = true;
    return true;
}

void LibOSImpl::deInitKeys()
{
    Fake::LibPlatform::s_bKeysBuilt = false;
}

} // namespace Vel::UIA::DETAIL
