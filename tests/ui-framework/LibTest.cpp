// The framework library's settings as the platform view reads them.
#include "ui-framework/Lib.h"

#include <gtest/gtest.h>

TEST(Lib, SettingsStartAsTheViewExpects)
{
    EXPECT_FALSE(Vel::UIA::Lib::s_bInitialized);
    EXPECT_TRUE(Vel::UIA::Lib::s_bCocoaDrawRectUnion);
    EXPECT_DOUBLE_EQ(Vel::UIA::Lib::s_iCocoaScrollSensX, 0.33333);
    EXPECT_DOUBLE_EQ(Vel::UIA::Lib::s_iCocoaScrollSensY, 0.8);
}
