// The host tick clock.
#include "gp/Timer.h"

namespace Vel::GP
{

namespace DETAIL
{

std::uint64_t ticksPerSecond(std::uint32_t uNumerator, std::uint32_t uDenominator)
{
    if (uNumerator == 0)
        return 0; // no valid timebase; convertTicksToMS answers 0 for it
    return static_cast<std::uint64_t>(static_cast<double>(uDenominator) * 1e9 /
                                      static_cast<double>(uNumerator));
}

std::uint64_t convertTicksToMS(std::uint64_t uTicks, std::uint64_t uTicksPerSecond)
{
    if (uTicksPerSecond == 0)
        return 0;
    // ticks x 1000 would wrap after about 213 days of nanosecond ticks: split it into whole
    // seconds and the rest. The result is the same truncated quotient.
    const std::uint64_t uSeconds = uTicks / uTicksPerSecond;
    const std::uint64_t uRest = uTicks % uTicksPerSecond;
    const auto uRestMS =
        static_cast<std::uint64_t>(static_cast<unsigned __int128>(uRest) * 1000u / uTicksPerSecond);
    return uSeconds * 1000u + uRestMS;
}

} // namespace DETAIL

std::uint64_t Timer::getCurrentTicks()
{
    return DETAIL::TimerOSImpl::currentTicks();
}

std::uint64_t Timer::convertTicksToMS(std::uint64_t uTicks)
{
    // Computed once; a function-local static is initialised thread-safely.
    static const std::uint64_t s_uTicksPerSecond = []
    {
        std::uint32_t uNumerator = 1;
        std::uint32_t uDenominator = 1;
        DETAIL::TimerOSImpl::timebase(uNumerator, uDenominator);
        return DETAIL::ticksPerSecond(uNumerator, uDenominator);
    }();
    return DETAIL::convertTicksToMS(uTicks, s_uTicksPerSecond);
}

} // namespace Vel::GP
