/*
 * Starts and stops the library as a whole and checks the global state it sets up and clears. The
 * manager container exists only between the two calls, and a second start without a stop ends the
 * process.
 */
#include "vwl/Lib.h"

#include "vwl/ManagerContainer.h"
#include "vwl/Pane.h"

#include "gp/Message.h"
#include "gp/Region.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace Vel::VWL;

namespace
{

TEST(VWLLib, StartsAndStops)
{
    EXPECT_EQ(ManagerContainer::get(), nullptr);
    ASSERT_TRUE(Lib::init());
    EXPECT_TRUE(Lib::s_initialized);
    EXPECT_NE(ManagerContainer::get(), nullptr);
    EXPECT_EQ(Pane::getManagerContainer(), ManagerContainer::get());
    Vel::GP::Region region({0, 0, 10, 10});
    // The two rectangles do not touch, so the region cannot be kept as a single one.
    region.addFast({20, 20, 30, 30});
    EXPECT_FALSE(region.isSingleRect());
    Lib::deInit();
    EXPECT_FALSE(Lib::s_initialized);
    EXPECT_EQ(ManagerContainer::get(), nullptr);
    EXPECT_FALSE(Lib::isSetUseLegacyAlphaCompositing());
    EXPECT_FALSE(Lib::isFontHintingEnabled());
}

TEST(VWLLib, SkinDirectorySearch)
{
    EXPECT_FALSE(Lib::getSearchSkinDirectory());
    Lib::setSearchSkinDirectory(true);
    EXPECT_TRUE(Lib::getSearchSkinDirectory());
    // The setting is global and would otherwise carry over to later tests.
    Lib::setSearchSkinDirectory(false);
}

TEST(VWLLibDeathTest, ASecondStartIsAFailedCheck)
{
    // In this style the child process runs the test anew from its start, so it also installs the
    // message function below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Vel::GP::Message::s_showMessageFunctor = [](const Vel::GP::CharSequence<char>& text,
                                                Vel::GP::Message::eType, Vel::GP::Message::eButton,
                                                Vel::GP::Message::eIcon, const char*)
    {
        // Death tests match the child's standard error, so the alert is written there.
        std::fprintf(stderr, "ALERT[%s]\n", text.str().c_str());
        return Vel::GP::Message::eButtonOK;
    };
    EXPECT_EXIT(
        {
            Lib::init();
            Lib::init();
        },
        ::testing::ExitedWithCode(1),
        ::testing::HasSubstr("ALERT[Error sources/libs/vellibs/vwl/Core/src/Init_VWL:27]"));
    Vel::GP::Message::s_showMessageFunctor = nullptr;
}

} // namespace
