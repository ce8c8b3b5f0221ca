/*
 * Names the platform, building the text with the portable side's helper.
 */
#include "lib/GreetingOSImpl.h"
#include "lib/Greeting.h"

std::string DETAIL::platformName()
{
    return decorated("linux");
}
