// Version numbers.
#include "gp/VersionNumber.h"

namespace vel::commons
{

bool isNull(const VersionNumber& version)
{
    // Each component on its own: a sum would wrap and call 0xFFFFFFFF.1 null.
    return version.m_uMajor == 0 && version.m_uMinor == 0 && version.m_uMicro == 0 &&
           version.m_uBuild == 0;
}

} // namespace vel::commons
