/*
 * Pins that a process counts as elevated only when its effective and real user ids are both 0,
 * first on a table of ids, then on the running process.
 */
#include "gp/Authentication.h"

#include <gtest/gtest.h>

#include <unistd.h>

using Vel::GP::Authentication;

TEST(Authentication, ElevatedOnlyWhenBothIdsAreRoot)
{
    struct Case
    {
        std::uint32_t uEffective;
        std::uint32_t uReal;
        bool bElevated;
    };
    const Case cases[] = {{0, 0, true}, {0, 1000, false}, {1000, 0, false}, {1000, 1000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Vel::GP::DETAIL::isProcessElevated(c.uEffective, c.uReal), c.bElevated)
            << c.uEffective << "/" << c.uReal;
}

TEST(Authentication, InitRecordsThisProcess)
{
    EXPECT_TRUE(Authentication::init());
    // The expectation is worked out from the live ids, so the test holds for root and for ordinary
    // users.
    EXPECT_EQ(Authentication::s_bProcessElevated != 0, ::geteuid() == 0 && ::getuid() == 0);
    Authentication::deInit();
}
