// Whether the process runs elevated.
#include "gp/Authentication.h"

namespace Vel::GP
{

// Reads the process's two user ids and stores the verdict of the elevation rule; it is false until
// init runs.
std::int32_t Authentication::s_bProcessElevated = false;

bool Authentication::init()
{
    s_bProcessElevated = DETAIL::isProcessElevated(DETAIL::AuthenticationOSImpl::effectiveUserId(),
                                                   DETAIL::AuthenticationOSImpl::realUserId());
    return true;
}

} // namespace Vel::GP
