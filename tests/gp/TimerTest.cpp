/*
 * Checks the conversion of clock ticks to milliseconds, the derivation of the tick rate from a
 * timebase fraction, and the host clock itself. Results are rounded down and must stay exact up to
 * the largest 64-bit tick count.
 */
#include "gp/Timer.h"

#include <gtest/gtest.h>

#include <limits>

using Vel::GP::Timer;

TEST(Timer, ConvertsTicksToWholeMilliseconds)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case
    {
        std::uint64_t uTicks;
        std::uint64_t uTicksPerSecond;
        std::uint64_t uMS;
    };
    // 5 ticks at 3 per second are 1666.67 ms, cut to 1666; whole seconds alone would give 1000.
    const Case cases[] = {
        {1500000, 1000000000, 1},
        {999999, 1000000000, 0},
        // Above 2^64 / 1000 the product ticks x 1000 would wrap.
        {kMax / 1000 + 1, 1000000000, (kMax / 1000 + 1) / 1000000},
        {kMax, 1000000000, kMax / 1000000},
        {kMax, 24000000, 768614336404564},
        {5, 3, 1666},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vel::GP::DETAIL::convertTicksToMS(c.uTicks, c.uTicksPerSecond), c.uMS)
            << c.uTicks << " at " << c.uTicksPerSecond;
}

TEST(Timer, HostClockCountsNanoseconds)
{
    EXPECT_EQ(Vel::GP::DETAIL::ticksPerSecond(1, 1), 1000000000u);
    // The fraction is nanoseconds per tick: 1000000000 * 3 / 125 = 24000000. A zero numerator
    // yields rate 0, which the conversion answers with 0 ms.
    EXPECT_EQ(Vel::GP::DETAIL::ticksPerSecond(125, 3), 24000000u);
    EXPECT_EQ(Vel::GP::DETAIL::ticksPerSecond(0, 1), 0u);
    EXPECT_EQ(Vel::GP::DETAIL::convertTicksToMS(1500000, 0), 0u);
    EXPECT_EQ(Timer::convertTicksToMS(1500000), 1u);

    const std::uint64_t uFirst = Timer::getCurrentTicks();
    const std::uint64_t uSecond = Timer::getCurrentTicks();
    EXPECT_GT(uFirst, 0u);
    // Two reads may fall on the same tick, so equality is accepted.
    EXPECT_GE(uSecond, uFirst);
}
