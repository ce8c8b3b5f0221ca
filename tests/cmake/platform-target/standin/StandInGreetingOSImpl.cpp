// A stand-in platform half, as a test of the portable side would link instead of linux/.
#include "lib/Greeting.h"
#include "lib/GreetingOSImpl.h"

std::string DETAIL::platformName()
{
    return decorated("stand-in");
}
