/*
 * Checks how the view turns pointer input into mouse button, wheel, move and relative move events.
 * Clicks, wheel steps and moves come from xdotool, while fractional scroll deltas are put into
 * hand-made GDK events and handed straight to the view. Most tests share a fixture that shows one
 * window, parks the pointer over it and empties the record, so that what follows stems from the
 * test's own input. Two tests destroy a window from inside its own handler; they keep the deletion
 * flag and the event log outside the window in order to read them afterwards.
 */
#include "NativeWindowFixture.h"

#include "ui-framework/KeyCodes.h"
#include "ui-framework/linux/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace Vel::UIA;
namespace GP = Vel::GP;
using namespace std::chrono_literals;
using Vel::UIA::Test::NativeWindowTest;
using Vel::UIA::Test::RecordingNativeWindow;
using Vel::UIA::Test::tRecordedEvent;
using Vel::UIA::Test::updaterCreateData;

namespace
{

/// A shown updater window with the pointer over its view at (100, 100).
class ViewMouseTest : public NativeWindowTest
{
protected:
    void SetUp() override
    {
        const std::string strTitle =
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_window.create(updaterCreateData(strTitle.c_str()));
        ASSERT_TRUE(showAndWait(m_window));
        // The view's origin lies at (100, 100) on the screen, so 200 - 100 gives the view position
        // (100, 100) that the tests expect.
        ASSERT_TRUE(xdotool("mousemove 200 200"));
        // Showing the window and moving the pointer record events too; they must have arrived
        // before the record is emptied.
        settle();
        m_window.m_collEvents.clear();
    }

    // Waits for at least `uCount` button events, then settles so that surplus ones are recorded as
    // well. After a timeout the result is simply shorter, so callers have to check its size or
    // contents.
    std::vector<tRecordedEvent> waitForButtons(std::size_t uCount)
    {
        VirtualDisplay::pumpUntil([&] { return m_window.countOf(eEventMouseButton) >= uCount; },
                                  5s);
        settle();
        return m_window.eventsOf(eEventMouseButton);
    }

    RecordingNativeWindow m_window;
};

std::vector<std::uint32_t> statesOf(const std::vector<tRecordedEvent>& coll)
{
    std::vector<std::uint32_t> collStates;
    for (const tRecordedEvent& event : coll)
        collStates.push_back(event.button.eState);
    return collStates;
}

} // namespace

// GDK adds a separate double-click event to the second press. The exact list of four states makes
// sure that it changes the second press to 3 and does not arrive as a fifth button event.
TEST_F(ViewMouseTest, DoubleClickGivesPressedReleasedPressedAgainReleased)
{
    ASSERT_TRUE(xdotool("click --repeat 2 --delay 60 1"));
    const std::vector<tRecordedEvent> coll = waitForButtons(4);
    EXPECT_EQ(statesOf(coll), (std::vector<std::uint32_t>{1, 2, 3, 2}));
    for (const tRecordedEvent& event : coll)
    {
        EXPECT_EQ(event.button.eButton, eMouseButtonLeft);
        EXPECT_EQ(event.button.position, (GP::Point{100, 100}));
    }
}

// The events come in pairs: 0 and 1 left, 2 and 3 right, 4 and 5 left. Without the right click
// between them, the press at index 4 could count as a repeated one (3) instead of a first one (1).
TEST_F(ViewMouseTest, RightClickBetweenMakesTheNextLeftPressAFirstOne)
{
    ASSERT_TRUE(xdotool("click 1 click 3 click 1"));
    const std::vector<tRecordedEvent> coll = waitForButtons(6);
    ASSERT_EQ(coll.size(), 6u);
    EXPECT_EQ(statesOf(coll), (std::vector<std::uint32_t>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(coll[2].button.eButton, eMouseButtonRight);
    EXPECT_EQ(coll[4].button.eButton, eMouseButtonLeft);
}

// Super stays down over both press and release, so both must be reported as the right button. The
// bit that has to be missing is eModifierControl; the Ctrl key itself arrives as eModifierCommand
// in the key tests.
TEST_F(ViewMouseTest, SuperWithTheLeftButtonIsTheRightButtonWithoutTheModifier)
{
    ASSERT_TRUE(xdotool("keydown super mousedown 1 mouseup 1 keyup super"));
    const std::vector<tRecordedEvent> coll = waitForButtons(2);
    ASSERT_EQ(coll.size(), 2u);
    for (const tRecordedEvent& event : coll)
    {
        EXPECT_EQ(event.button.eButton, eMouseButtonRight);
        EXPECT_EQ(event.button.uModifiers & eModifierControl, 0u);
    }
    EXPECT_EQ(statesOf(coll), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(ViewMouseTest, AWindowClosedFromItsOwnClickHandlerEndsCleanly)
{
    m_window.m_fnHandler = [](std::uint32_t, EventData*) { return false; };
    bool bDeleted = false;
    std::vector<std::uint32_t> collLog;
    auto* pWindow = new RecordingNativeWindow(&bDeleted, &collLog);
    // The window deletes itself once destroyed, hence the plain `new` without a matching delete.
    pWindow->setAutoDelete(true);
    pWindow->m_fnHandler = [pWindow](std::uint32_t uId, EventData* pData)
    {
        if (uId == eEventMouseButton &&
            static_cast<MouseButtonEventData*>(pData)->eState == eMouseButtonPressed)
        {
            pWindow->destroy();
            // After destroy() the window may be gone, and this lambda with it, so only a constant
            // is returned and no capture is read.
            return true;
        }
        return false;
    };
    WindowCreateData data = updaterCreateData("ClosedByClick");
    data.uGivenFields |= WindowCreateData::kPositionGiven;
    // Starts at y = 500, below the fixture's window, which ends at 100 + 335 = 435. The click at
    // (400, 600) can therefore hit only this window.
    data.rect = {300, 500, 927, 835};
    pWindow->create(data);
    ASSERT_TRUE(showAndWait(*pWindow));
    ASSERT_TRUE(xdotool("mousemove 400 600 click 1"));
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return bDeleted; }, 5s));
    settle();
    // The press, then the closing; the release finds no window any more.
    const std::vector<std::uint32_t> collTail(collLog.end() - 2, collLog.end());
    EXPECT_EQ(collTail, (std::vector<std::uint32_t>{eEventMouseButton, eEventWindowClosing}));
}

// One wheel button and the event it must give. X reports wheel steps as buttons 4 to 7; axis 1 is
// vertical and axis 0 horizontal.
struct tWheelCase
{
    const char* pszName;
    int iButton;
    std::int32_t iAxis;
    std::int32_t iDelta;
};

class ViewWheelTest : public ViewMouseTest, public ::testing::WithParamInterface<tWheelCase>
{
};

TEST_P(ViewWheelTest, OneWheelStepGivesOneScaledDeltaOnItsAxis)
{
    const tWheelCase& c = GetParam();
    ASSERT_TRUE(xdotool("click " + std::to_string(c.iButton)));
    VirtualDisplay::pumpUntil([&] { return m_window.countOf(eEventMouseWheel) >= 1; }, 5s);
    // Gives a second event for the same step time to arrive, which the size check would then
    // catch.
    settle();
    const std::vector<tRecordedEvent> coll = m_window.eventsOf(eEventMouseWheel);
    ASSERT_EQ(coll.size(), 1u);
    EXPECT_EQ(coll[0].wheel.iAxis, c.iAxis);
    EXPECT_EQ(coll[0].wheel.iDelta, c.iDelta);
    EXPECT_EQ(coll[0].wheel.position, (GP::Point{100, 100}));
}

// A vertical step scales to 800 and a horizontal one to 1000 × 0.33333 = 333.33, cut to 333. Up
// and left are positive.
INSTANTIATE_TEST_SUITE_P(Steps, ViewWheelTest,
                         ::testing::Values(tWheelCase{"Up", 4, 1, 800},
                                           tWheelCase{"Down", 5, 1, -800},
                                           tWheelCase{"Left", 6, 0, 333},
                                           tWheelCase{"Right", 7, 0, -333}),
                         [](const ::testing::TestParamInfo<tWheelCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

struct tSmoothCase
{
    const char* pszName;
    double dDeltaX;
    double dDeltaY;
    /// Horizontal first; 0 means that axis sends nothing.
    std::vector<std::pair<std::int32_t, std::int32_t>> collExpected;
};

class ViewSmoothScrollTest : public ViewMouseTest, public ::testing::WithParamInterface<tSmoothCase>
{
};

// The event is built by hand because xdotool can only click whole wheel steps. gtk_widget_event
// delivers it synchronously, so the record can be read without pumping.
TEST_P(ViewSmoothScrollTest, SmoothDeltasAreScaledTruncatedAndSentPerAxis)
{
    const tSmoothCase& c = GetParam();
    GtkWidget* pView = m_window.gtkImpl()->getView();
    GdkEvent* pEvent = gdk_event_new(GDK_SCROLL);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
    pEvent->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(pView)));
    pEvent->scroll.direction = GDK_SCROLL_SMOOTH;
    pEvent->scroll.delta_x = c.dDeltaX;
    pEvent->scroll.delta_y = c.dDeltaY;
    // Fractions on either side of one half tell truncation from rounding: 12.7 must become 12, not
    // 13.
    pEvent->scroll.x = 12.7;
    pEvent->scroll.y = 30.2;
    // GTK expects a device on input events and warns about an event without one.
    gdk_event_set_device(
        pEvent, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // Holds for the case below the threshold too: the view handles the event even when it sends no
    // wheel event.
    EXPECT_TRUE(gtk_widget_event(pView, pEvent));
    gdk_event_free(pEvent);

    std::vector<std::pair<std::int32_t, std::int32_t>> collGot;
    for (const tRecordedEvent& event : m_window.eventsOf(eEventMouseWheel))
    {
        collGot.emplace_back(event.wheel.iAxis, event.wheel.iDelta);
        EXPECT_EQ(event.wheel.position, (GP::Point{12, 30}));
    }
    EXPECT_EQ(collGot, c.collExpected);
}

// The sign flips and the fraction is cut towards zero: 0.5 × 333.33 = 166.67 gives -166, and 0.5 ×
// 800 gives -400. For the tiny case, 0.001 × 800 = 0.8 becomes 0.
INSTANTIATE_TEST_SUITE_P(Deltas, ViewSmoothScrollTest,
                         ::testing::Values(
                             // 1000 × 0.33333 × 0.03125 = 10.4.
                             tSmoothCase{"SmallLeft", -0.03125, 0.0, {{0, 10}}},
                             tSmoothCase{"SmallRight", 0.03125, 0.0, {{0, -10}}},
                             tSmoothCase{"LineUp", 0.0, -1.0, {{1, 800}}},
                             tSmoothCase{
                                 "BothAxesHorizontalFirst", 0.5, 0.5, {{0, -166}, {1, -400}}},
                             // Above 1e-10 the axis is sent, even as 0.
                             tSmoothCase{"TinyIsSentAsZero", 0.0, -0.001, {{1, 0}}},
                             tSmoothCase{"NothingBelowTheThreshold", 1e-15, 0.0, {}}),
                         [](const ::testing::TestParamInfo<tSmoothCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

// Two deltas of 0.5 would normally give two wheel events, horizontal first. The handler destroys
// the window during the first, so the view has to notice that before it sends the second.
TEST_F(NativeWindowTest, AWindowClosedByItsFirstWheelAxisGetsNothingMore)
{
    bool bDeleted = false;
    std::vector<std::uint32_t> collLog;
    auto* pWindow = new RecordingNativeWindow(&bDeleted, &collLog);
    pWindow->setAutoDelete(true);
    pWindow->m_fnHandler = [pWindow](std::uint32_t uId, EventData*)
    {
        if (uId == eEventMouseWheel)
            pWindow->destroy();
        return true;
    };
    pWindow->create(updaterCreateData("ClosedByWheel"));
    ASSERT_TRUE(showAndWait(*pWindow));
    GtkWidget* pView = pWindow->gtkImpl()->getView();
    GdkEvent* pEvent = gdk_event_new(GDK_SCROLL);
    pEvent->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(pView)));
    pEvent->scroll.direction = GDK_SCROLL_SMOOTH;
    pEvent->scroll.delta_x = 0.5;
    pEvent->scroll.delta_y = 0.5;
    gdk_event_set_device(
        pEvent, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(pView, pEvent);
    gdk_event_free(pEvent);
    // Checked without pumping: the deletion must have happened by the time gtk_widget_event
    // returns.
    EXPECT_TRUE(bDeleted);
    EXPECT_EQ(std::count(collLog.begin(), collLog.end(), eEventMouseWheel), 1)
        << "the vertical axis found no window";
    settle();
}

TEST_F(ViewMouseTest, RelativeModeSendsThePointerDeltasBeforeEachMove)
{
    m_window.startRelativeMouseMove();
    ASSERT_TRUE(xdotool("mousemove_relative -- 10 5"));
    VirtualDisplay::pumpUntil([&] { return m_window.countOf(eEventMouseMove) >= 1; }, 5s);
    // Comes before the assertions, since a failing ASSERT would leave the test with the mode still
    // on.
    m_window.stopRelativeMouseMove();
    ASSERT_GE(m_window.m_collEvents.size(), 2u);
    // The last two events are the pair of interest. The size check above keeps this unsigned
    // subtraction from wrapping.
    const tRecordedEvent& relative = m_window.m_collEvents[m_window.m_collEvents.size() - 2];
    ASSERT_EQ(relative.uId, eEventMouseRelative);
    EXPECT_EQ(relative.relative.dDeltaX, 10.0);
    EXPECT_EQ(relative.relative.dDeltaY, 5.0);
    // The position already includes the move: 100 + 10 and 100 + 5.
    EXPECT_EQ(relative.relative.position, (GP::Point{110, 105}));
    EXPECT_EQ(m_window.m_collEvents.back().uId, eEventMouseMove);
}

TEST_F(ViewMouseTest, InterceptingWindowHearsTheClicksOfAnotherWindowThatGetsNone)
{
    RecordingNativeWindow other;
    WindowCreateData data = updaterCreateData("Intercepted");
    data.uGivenFields |= WindowCreateData::kPositionGiven;
    data.rect = {300, 500, 927, 835};
    other.create(data);
    ASSERT_TRUE(showAndWait(other));
    m_window.getImpl()->setTrackMouseGlobal(true);
    other.m_collEvents.clear();
    ASSERT_TRUE(xdotool("mousemove 400 600 click 1"));
    waitForButtons(2);
    // Switched off before the assertions, so that a failing one cannot leave the interception on.
    m_window.getImpl()->setTrackMouseGlobal(false);
    const std::vector<tRecordedEvent> coll = m_window.eventsOf(eEventMouseButton);
    ASSERT_EQ(coll.size(), 2u);
    // The click falls outside the intercepting window, which gets (-1, -1) in place of a position.
    EXPECT_EQ(coll[0].button.position, (GP::Point{-1, -1}));
    EXPECT_EQ(statesOf(coll), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(other.countOf(eEventMouseButton), 0u);

    // The pointer has not moved, so the same click now reaches the other window: one press and one
    // release.
    ASSERT_TRUE(xdotool("click 1"));
    VirtualDisplay::pumpUntil([&] { return other.countOf(eEventMouseButton) >= 2; }, 5s);
    EXPECT_EQ(other.countOf(eEventMouseButton), 2u) << "interception off";
}
