// The host tick clock on Linux: CLOCK_MONOTONIC in nanoseconds.
#include "gp/Timer.h"

#include <time.h>

namespace Vel::GP::DETAIL
{

std::uint64_t TimerOSImpl::currentTicks()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

void TimerOSImpl::timebase(std::uint32_t& uNumerator, std::uint32_t& uDenominator)
{
    uNumerator = 1;
    uDenominator = 1;
}

} // namespace Vel::GP::DETAIL
