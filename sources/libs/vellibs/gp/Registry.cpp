// The settings facade.
#include "gp/Registry.h"

namespace Vel::GP
{

// Forwards settings reads to one installed back end that the class owns, touching the pointer here
// only under the recursive lock.
IRegistryImpl* Registry::s_pImpl = nullptr;
std::recursive_mutex DETAIL::Autolock::s_mutex;

std::int32_t Registry::get(const char* pszKey, std::vector<std::string>& collValues, eGetMode eMode)
{
    DETAIL::Autolock lock;
    if (!s_pImpl)
        return kErrNoBackEnd;
    return s_pImpl->get(pszKey, collValues, eMode);
}

bool Registry::deInit()
{
    DETAIL::Autolock lock;
    if (s_pImpl)
    {
        s_pImpl->finish();
        delete s_pImpl;
        s_pImpl = nullptr;
    }
    return true;
}

void Registry::install(IRegistryImpl* pImpl)
{
    DETAIL::Autolock lock;
    // Installing the current back end again changes nothing; without this check it would be
    // deleted below and s_pImpl left dangling.
    if (s_pImpl == pImpl)
        return;
    if (s_pImpl)
    {
        s_pImpl->finish();
        delete s_pImpl;
    }
    s_pImpl = pImpl;
}

} // namespace Vel::GP
