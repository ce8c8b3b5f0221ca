// The framework library's start and stop, and its settings as the platform view reads them.
#include "ui-framework/Lib.h"

#include "fake/FakeAsyncDispatcher.h"
#include "fake/FakeLibPlatform.h"
#include "ui-framework/CursorManager.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vel::UIA;
using DETAIL::eLibStep;
using ::testing::ElementsAre;

namespace
{

// The hook is a plain function pointer and cannot capture, so the record and the failure choice
// are globals.
std::vector<std::string> g_collSteps;
// Has an effect only while g_bFail is set.
eLibStep g_eFailingStep = eLibStep::eKeys;
bool g_bFail = false;

const char* nameOf(eLibStep eStep)
{
    switch (eStep)
    {
    case eLibStep::eKeys:
        return "keys";
    case eLibStep::eMenus:
        return "menus";
    case eLibStep::eWindows:
        return "windows";
    case eLibStep::eCursors:
        return "cursors";
    case eLibStep::eAsyncEvents:
        return "async";
    }
    return "?";
}

/// Records every step the library takes and fails the chosen start step.
class FrameworkLibTest : public ::testing::Test
{
protected:
    // Clears what an earlier test left in the globals before the hook can record anything.
    FrameworkLibTest()
    {
        g_collSteps.clear();
        g_bFail = false;
        DETAIL::s_pfnLibStepHook = [](eLibStep eStep, bool bStart)
        {
            g_collSteps.push_back(std::string(bStart ? "start " : "stop ") + nameOf(eStep));
            // Returning false makes a step fail. Stop steps return true even for the chosen step.
            return !(bStart && g_bFail && eStep == g_eFailingStep);
        };
    }
    ~FrameworkLibTest() override
    {
        // The hook goes first, so this last stop is not recorded. Stopping here also cleans up
        // after a test that ended early with the library running.
        DETAIL::s_pfnLibStepHook = nullptr;
        Lib::deInit();
    }

    /// Whether each step's service runs now.
    static std::vector<bool> running()
    {
        // Listed in the order of the start steps, so a wrong entry points to its step.
        return {Fake::LibPlatform::s_bKeysBuilt, HMenu::s_bInit, Window::isGlobalInitialized(),
                CursorManager::s_bInit, Fake::AsyncDispatcher::isRunning()};
    }
};

} // namespace

TEST(Lib, SettingsStartAsTheViewExpects)
{
    EXPECT_TRUE(Lib::s_bCocoaDrawRectUnion);
    EXPECT_DOUBLE_EQ(Lib::s_iCocoaScrollSensX, 0.33333);
    EXPECT_DOUBLE_EQ(Lib::s_iCocoaScrollSensY, 0.8);
}

TEST_F(FrameworkLibTest, StartsInOrderAndStopsInReverse)
{
    ASSERT_TRUE(Lib::init());
    EXPECT_TRUE(Lib::s_bInitialized);
    EXPECT_THAT(running(), ElementsAre(true, true, true, true, true));
    Lib::deInit();
    EXPECT_FALSE(Lib::s_bInitialized);
    EXPECT_THAT(running(), ElementsAre(false, false, false, false, false));
    // One full cycle gives ten entries, and the second five mirror the first.
    EXPECT_THAT(g_collSteps,
                ElementsAre("start keys", "start menus", "start windows", "start cursors",
                            "start async", "stop async", "stop cursors", "stop windows",
                            "stop menus", "stop keys"));
}

// The async step never started, yet its stop still runs, as does that of the failed cursor step.
// Each stop must therefore cope with a service that is not running.
TEST_F(FrameworkLibTest, AFailedFourthStepRunsAllFiveStopStepsInReverse)
{
    g_bFail = true;
    g_eFailingStep = eLibStep::eCursors;
    EXPECT_FALSE(Lib::init());
    EXPECT_FALSE(Lib::s_bInitialized);
    EXPECT_THAT(running(), ElementsAre(false, false, false, false, false));
    EXPECT_THAT(g_collSteps, ElementsAre("start keys", "start menus", "start windows",
                                         "start cursors", "stop async", "stop cursors",
                                         "stop windows", "stop menus", "stop keys"));
}

TEST_F(FrameworkLibTest, DeInitWithoutInitIsHarmless)
{
    Lib::deInit();
    Lib::deInit();
    EXPECT_FALSE(Lib::s_bInitialized);
    EXPECT_THAT(running(), ElementsAre(false, false, false, false, false));
    // Each of the two calls runs all five stop steps, even though nothing was started.
    EXPECT_EQ(g_collSteps.size(), 10u);
    // The fixture's destructor stops what this starts.
    ASSERT_TRUE(Lib::init()) << "and a start after it works";
}
