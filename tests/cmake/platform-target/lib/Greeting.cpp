/*
 * Builds the portable text around a name from the platform half.
 */
#include "lib/Greeting.h"

#include "lib/GreetingOSImpl.h"

std::string greeting()
{
    return "portable greeting, " + DETAIL::platformName();
}

std::string decorated(const char* pszName)
{
    return std::string(pszName) + " half";
}
