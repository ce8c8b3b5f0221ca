// The default pause of the library.
#include "usb-devices/Sleep.h"

#include <thread>

namespace Vel::VHL2::DETAIL
{

void defaultSleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::atomic<SleepFunction> s_pfnSleep{&defaultSleep};

} // namespace Vel::VHL2::DETAIL
