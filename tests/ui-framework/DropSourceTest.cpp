// The drag-start detector.
#include "ui-framework/DropSource.h"

#include "ui-framework/EventIds.h"

#include <gtest/gtest.h>

using namespace Vel::UIA;

namespace
{

// Feeds mouse events to a DropSource and checks its answers and its armed state, with time taken
// from a variable the tests set. A left press arms the source and answers 1; a later move answers
// 1 while the distance or the time-out is not reached and 2 when the drag starts, which also
// disarms. An answer of 0 means that the event has no part in a drag.
class AlwaysSource : public DropSource
{
public:
    bool canDragStart(const Vel::GP::Point&) const override { return true; }
};

/// Replaces the detector's clock for one test.
class ClockFixture : public ::testing::Test
{
protected:
    void SetUp() override { DETAIL::g_pfnDropSourceClock = &readClock; }
    // The clock pointer is global, so later tests would keep reading the frozen time without this.
    void TearDown() override { DETAIL::g_pfnDropSourceClock = s_pfnSaved; }

    static std::uint32_t readClock() { return s_uNow; }

    // Static because a plain function pointer cannot carry state. It keeps its value between
    // tests, so a test that measures time has to set it before the press.
    static inline std::uint32_t s_uNow = 0;
    // Read at program start, ahead of any SetUp, so it holds the clock that was in place before
    // the replacement.
    static inline std::uint32_t (*s_pfnSaved)() = DETAIL::g_pfnDropSourceClock;
};

MouseButtonEventData press(int x, int y)
{
    MouseButtonEventData data;
    data.position = {x, y};
    data.eButton = eMouseButtonLeft;
    data.eState = eMouseButtonPressed;
    return data;
}

MouseEventData moveTo(int x, int y)
{
    MouseEventData data;
    data.position = {x, y};
    return data;
}

struct tMoveCase
{
    const char* pszName;
    // An offset from the pressed spot, not a position: with the press at 10,10 an offset of 3,0
    // moves to 13,10.
    Vel::GP::Point move;
    std::uint32_t uTimeout;
    std::uint32_t uElapsed;
    int iExpected;
};

class DropSourceMoveTest : public ClockFixture, public ::testing::WithParamInterface<tMoveCase>
{
};

} // namespace

TEST_P(DropSourceMoveTest, AMoveFromTheArmedSpot)
{
    const tMoveCase& c = GetParam();
    AlwaysSource source;
    source.setDragStartTimeout(c.uTimeout);
    s_uNow = 1000;
    auto down = press(10, 10);
    ASSERT_EQ(source.handleDropSourceMouseEvent(eEventMouseButton, &down), 1);
    s_uNow += c.uElapsed;
    auto move = moveTo(10 + c.move.x, 10 + c.move.y);
    EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseDrag, &move), c.iExpected);
    EXPECT_EQ(source.isArmed(), c.iExpected == 1);
}

// Squared distances are 4, 9, 8 and 5 for the first four cases; 4 and 5 wait while 8 and 9 start.
// Neither the sum nor the larger of the two axes would fit: 3,0 and 2,1 have the same sum but
// different answers, and so have 2,0 and 2,2 with the same larger axis. The last two cases show
// that the time-out is over at exactly 300.
INSTANTIATE_TEST_SUITE_P(Moves, DropSourceMoveTest,
                         ::testing::Values(tMoveCase{"TwoPixels", {2, 0}, 0, 0, 1},
                                           tMoveCase{"ThreePixels", {3, 0}, 0, 0, 2},
                                           tMoveCase{"DiagonalTwoTwo", {2, 2}, 0, 0, 2},
                                           tMoveCase{"DiagonalTwoOne", {2, 1}, 0, 0, 1},
                                           tMoveCase{"FarBeforeTheTimeout", {20, 0}, 300, 299, 1},
                                           tMoveCase{"FarAtTheTimeout", {20, 0}, 300, 300, 2}),
                         [](const ::testing::TestParamInfo<tMoveCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

TEST_F(ClockFixture, AClockThatReadsZeroStillArms)
{
    AlwaysSource source;
    source.setDragStartTimeout(5);
    // Zero is a valid press time and must not be read as the mark of an unarmed source.
    s_uNow = 0;
    auto down = press(0, 0);
    ASSERT_EQ(source.handleDropSourceMouseEvent(eEventMouseButton, &down), 1);
    EXPECT_TRUE(source.isArmed());
    // Far enough to start, so the time-out alone holds the drag back until the clock shows 5.
    auto move = moveTo(30, 0);
    EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseMove, &move), 1) << "time-out not over";
    s_uNow = 5;
    EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseMove, &move), 2);
}

TEST_F(ClockFixture, AClockThatWrapsCountsTheElapsedTime)
{
    AlwaysSource source;
    source.setDragStartTimeout(10);
    // Five ticks before the 32-bit clock wraps. Unsigned subtraction gives 4 - 0xFFFFFFFB = 9, one
    // short of the time-out of 10, and at 5 it gives 10.
    s_uNow = 0xFFFFFFFBu;
    auto down = press(0, 0);
    ASSERT_EQ(source.handleDropSourceMouseEvent(eEventMouseButton, &down), 1);
    s_uNow = 4; // nine milliseconds later
    auto move = moveTo(30, 0);
    EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseMove, &move), 1);
    s_uNow = 5;
    EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseMove, &move), 2);
}

TEST_F(ClockFixture, PressesThatDoNotArm)
{
    struct tCase
    {
        const char* pszName;
        eMouseButton eButton;
        eMouseButtonState eState;
        bool bEnabled;
    };
    const tCase cases[] = {
        {"RightButton", eMouseButtonRight, eMouseButtonPressed, true},
        {"Release", eMouseButtonLeft, eMouseButtonReleased, true},
        {"DoublePress", eMouseButtonLeft, eMouseButtonPressedAgain, true},
        {"Disabled", eMouseButtonLeft, eMouseButtonPressed, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        AlwaysSource source;
        auto down = press(0, 0);
        // Arms the source first, so the unarmed state checked below must come from what follows.
        ASSERT_EQ(source.handleDropSourceMouseEvent(eEventMouseButton, &down), 1);
        source.setEnabled(c.bEnabled);
        auto other = press(0, 0);
        other.eButton = c.eButton;
        other.eState = c.eState;
        EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseButton, &other), 0);
        EXPECT_FALSE(source.isArmed()) << "a press that does not arm disarms";
        auto move = moveTo(30, 0);
        // A far move with no time-out would start a drag if the source were still armed.
        EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseDrag, &move), 0);
    }
}

TEST_F(ClockFixture, ExitDisarmsAndOtherIdsPassThrough)
{
    AlwaysSource source;
    auto down = press(0, 0);
    ASSERT_EQ(source.handleDropSourceMouseEvent(eEventMouseButton, &down), 1);
    // Null data is accepted for these ids, because they are passed over without the data being
    // read, and the source stays armed.
    EXPECT_EQ(source.handleDropSourceMouseEvent(eEventKeyDown, nullptr), 0);
    EXPECT_EQ(source.handleDropSourceMouseEvent(999, nullptr), 0);
    EXPECT_TRUE(source.isArmed());
    auto exitData = moveTo(0, 0);
    // The answer is 0 as for an unrelated event, so the change shows in the armed state and not in
    // the return value.
    EXPECT_EQ(source.handleDropSourceMouseEvent(eEventMouseExit, &exitData), 0);
    EXPECT_FALSE(source.isArmed());
}
