#include "ui-framework/EventTimerSubscription.h"

#include <gtest/gtest.h>

#include <string>

using Vel::UIA::DETAIL::EventTimerSubscription;

namespace
{

struct CountdownCase
{
    const char* pszName;
    std::int32_t iPeriod;
    std::int32_t iMasterPeriod;
    /// One character per master tick: 'x' delivered, '.' not.
    const char* pszDeliveries;
};

class EventTimerCountdownTest : public ::testing::TestWithParam<CountdownCase>
{
};

} // namespace

TEST_P(EventTimerCountdownTest, DeliversOnTheTicksThatAreDue)
{
    const CountdownCase& countdown = GetParam();
    EventTimerSubscription subscription;
    subscription.iPeriod = countdown.iPeriod;
    subscription.iCountdown = countdown.iPeriod;

    std::string strDeliveries;
    for (std::size_t i = 0; countdown.pszDeliveries[i]; ++i)
    {
        strDeliveries += subscription.countDown(countdown.iMasterPeriod) ? 'x' : '.';
        EXPECT_GT(subscription.iCountdown, 0) << "after tick " << i + 1;
        EXPECT_LE(subscription.iCountdown, subscription.iPeriod) << "after tick " << i + 1;
    }
    EXPECT_EQ(strDeliveries, countdown.pszDeliveries);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, EventTimerCountdownTest,
    ::testing::Values(
        CountdownCase{"EveryTick", 40, 40, "xxxxx"},
        CountdownCase{"EverySecondTick", 80, 40, ".x.x.x"},
        CountdownCase{"EveryThirdTick", 120, 40, "..x..x"},
        // Not multiples of the master period: a due time missed by at most half a master
        // period is delivered late; one missed by more is skipped, keeping the phase.
        CountdownCase{"LateByLessThanHalf", 70, 40, ".x.x.x"},
        CountdownCase{"LateByExactlyHalf", 100, 40, "..x..x"},
        CountdownCase{"SkippedWhenLateByMoreThanHalf", 50, 40, "..x..x"},
        CountdownCase{"SkipThenLate", 90, 40, "....x....x"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.pszName); });
