/*
 * Checks that a version counts as null only with four zero components, and that clearing a record
 * also empties its texts.
 */
#include "gp/VersionNumber.h"

#include <gtest/gtest.h>

TEST(VersionNumber, NullOnlyWhenEveryComponentIsZero)
{
    struct Case
    {
        vel::commons::VersionNumber version;
        bool bNull;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, true},
        {{0, 2, 7, 0}, false},
        {{0, 0, 0, 1}, false},
        // The components add up to 0 in 32 bits.
        {{0xFFFFFFFFu, 1, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vel::commons::isNull(c.version), c.bNull)
            << c.version.m_uMajor << "." << c.version.m_uMinor;

    // The texts are stored apart from the numbers, so a clear() that reset only the numbers would
    // pass isNull() and fail the two checks after it.
    Vel::GP::VersionNumber record;
    record.m_uMajor = 13;
    record.m_collComponentTexts = {"13"};
    record.m_strDisplay = "13";
    record.clear();
    EXPECT_TRUE(vel::commons::isNull(record));
    EXPECT_TRUE(record.m_collComponentTexts.empty());
    EXPECT_TRUE(record.m_strDisplay.empty());
}
