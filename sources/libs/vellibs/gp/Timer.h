// The host tick clock: monotonic ticks and their conversion to milliseconds.
#pragma once

#include <cstdint>

namespace Vel::GP
{

class Timer
{
public:
    /// Monotonic ticks of the host (nanoseconds on Linux).
    static std::uint64_t getCurrentTicks();
    /// Whole milliseconds in `uTicks`, truncated. Thread-safe.
    static std::uint64_t convertTicksToMS(std::uint64_t uTicks);
};

namespace DETAIL
{
/// Ticks per second of a timebase whose ticks last numerator/denominator nanoseconds.
std::uint64_t ticksPerSecond(std::uint32_t uNumerator, std::uint32_t uDenominator);
/// (ticks x 1000) / ticksPerSecond without overflowing the product.
std::uint64_t convertTicksToMS(std::uint64_t uTicks, std::uint64_t uTicksPerSecond);

/// The platform half of the clock.
struct TimerOSImpl
{
    static std::uint64_t currentTicks();
    /// Tick length in nanoseconds as numerator/denominator.
    static void timebase(std::uint32_t& uNumerator, std::uint32_t& uDenominator);
};
} // namespace DETAIL

} // namespace Vel::GP
