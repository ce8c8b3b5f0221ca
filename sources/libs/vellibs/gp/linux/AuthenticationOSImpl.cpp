// User ids of the process on Linux.
#include "gp/Authentication.h"

#include <unistd.h>

namespace Vel::GP::DETAIL
{

std::uint32_t AuthenticationOSImpl::effectiveUserId()
{
    return static_cast<std::uint32_t>(::geteuid());
}

std::uint32_t AuthenticationOSImpl::realUserId()
{
    return static_cast<std::uint32_t>(::getuid());
}

} // namespace Vel::GP::DETAIL
