// The progress wheel: one of twelve steps on every second call while it runs.
#include "SpinningProgressWheel.h"

#include "UpdaterSymbols.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using Vel::SpinningProgressWheel;

namespace
{

// One row: how many timer calls the running wheel gets and the step attribute expected afterwards;
// nullopt means the attribute is absent.
struct tWheelCase
{
    const char* pszName;
    int iCalls;
    std::optional<std::string> step;
};

class WheelCalls : public ::testing::TestWithParam<tWheelCase>
{
};

TEST_P(WheelCalls, AdvanceOnEverySecondCall)
{
    SpinningProgressWheel wheel;
    wheel.setRunning(true);
    for (int i = 0; i < GetParam().iCalls; ++i)
        wheel.onTimer();
    // The step is half the calls, rounded down, modulo twelve: 3 calls give S1, 22 give S11, and
    // 24 wrap to S0. The call counter does not wrap with it.
    EXPECT_EQ(wheel.getAttribute(Vel::s_symStep), GetParam().step);
    EXPECT_EQ(wheel.getCallCounter(), GetParam().iCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, WheelCalls,
    ::testing::Values(tWheelCase{"OneCall", 1, std::nullopt}, tWheelCase{"TwoCalls", 2, "S1"},
                      tWheelCase{"ThreeCalls", 3, "S1"}, tWheelCase{"ElevenSteps", 22, "S11"},
                      tWheelCase{"TwelveSteps", 24, "S0"}, tWheelCase{"ThirteenSteps", 26, "S1"}),
    [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

TEST(Wheel, AStoppedWheelIgnoresCallsAndARestartBeginsAtTheFirstStep)
{
    SpinningProgressWheel wheel;
    wheel.onTimer();
    wheel.onTimer();
    EXPECT_EQ(wheel.getAttribute(Vel::s_symStep), std::nullopt);
    EXPECT_EQ(wheel.getCallCounter(), 0);

    // Seven calls make three full steps and leave one call over.
    wheel.setRunning(true);
    for (int i = 0; i < 7; ++i)
        wheel.onTimer();
    ASSERT_EQ(wheel.getStep(), 3u);
    wheel.setRunning(false);
    wheel.onTimer();
    EXPECT_EQ(wheel.getStep(), 3u);
    // The earlier calls are not carried over: nine calls in a row would have given S4.
    wheel.setRunning(true);
    wheel.onTimer();
    wheel.onTimer();
    EXPECT_EQ(wheel.getAttribute(Vel::s_symStep), "S1");
}

} // namespace
