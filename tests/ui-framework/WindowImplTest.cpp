// The portable defaults of the platform window interface, on the fake platform window.
#include "ui-framework/WindowImpl.h"

#include "WindowTestSupport.h"
#include "fake/FakeWindowImpl.h"
#include "gp/Region.h"
#include "ui-framework/EventIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;
using Vel::UIA::eEventWindowIdealSize;
using Vel::UIA::Fake::WindowImpl;
using Vel::UIA::Test::RecordingWindow;

namespace
{

using Calls = std::vector<std::string>;

// An implementation that serves a window without being owned by it.
class WindowImplDefaults : public ::testing::Test
{
protected:
    // Declared before m_impl, which is built with a reference to it. Members are destroyed in
    // reverse order, so the window also outlives the implementation.
    RecordingWindow m_window;
    WindowImpl m_impl{m_window};
};

} // namespace

TEST_F(WindowImplDefaults, PositionAndSizeReachTheRectangleWithTheirOptions)
{
    // Lists the exact calls each setter must make. Moving keeps the size: {1, 2, 11, 22} is 10 by
    // 20, so position {5, 6} gives 5 6 15 26. Resizing keeps the top left corner: size {7, 8}
    // gives 1 2 8 10. The normal-size setters replace the whole rectangle and so read nothing
    // first.
    struct tCase
    {
        const char* pszName;
        std::function<void(WindowImpl&)> call;
        Calls expected;
    };
    // The bool argument selects bit 0x1 and the physical variants add 0x100. Reading and writing
    // must use the same options, or one kind of rectangle would be changed with the coordinates of
    // another.
    const tCase cases[] = {
        {"setPosition",
         [](WindowImpl& w) {
             w.setPosition({5, 6}, false);
         },
         {"getRect 0x0 1 2 11 22", "setRect 0x0 5 6 15 26"}},
        {"setPositionPhysical",
         [](WindowImpl& w) {
             w.setPositionPhysical({5, 6}, true);
         },
         {"getRect 0x101 1 2 11 22", "setRect 0x101 5 6 15 26"}},
        {"setSize",
         [](WindowImpl& w) {
             w.setSize({7, 8}, true);
         },
         {"getRect 0x1 1 2 11 22", "setRect 0x1 1 2 8 10"}},
        {"setSizePhysical",
         [](WindowImpl& w) {
             w.setSizePhysical({7, 8}, false);
         },
         {"getRect 0x100 1 2 11 22", "setRect 0x100 1 2 8 10"}},
        {"setOSSizePhysical",
         [](WindowImpl& w) {
             w.setOSSizePhysical({7, 8}, true);
         },
         {"getRect 0x101 1 2 11 22", "setRect 0x101 1 2 8 10"}},
        {"setNormalSizeRect",
         [](WindowImpl& w) {
             w.setNormalSizeRect({3, 4, 5, 6}, true);
         },
         {"setRect 0x1 3 4 5 6"}},
        {"setNormalSizeRectPhysical",
         [](WindowImpl& w) {
             w.setNormalSizeRectPhysical({3, 4, 5, 6}, false);
         },
         {"setRect 0x100 3 4 5 6"}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Puts the same rectangle under all four options, which also undoes what the previous case
        // wrote. The coordinates expected do not depend on the options, so a wrong choice shows up
        // in the logged options.
        for (const WindowImpl::CoordOptions options : {0x0u, 0x1u, 0x100u, 0x101u})
            m_impl.putRect(options, {1, 2, 11, 22});
        m_impl.clearCalls();
        c.call(m_impl);
        EXPECT_EQ(m_impl.getCalls(), c.expected);
    }
}

TEST_F(WindowImplDefaults, GettersAnswerFromTheRectangleOfTheirOptions)
{
    // Each options value its own rectangle, so a getter asking the wrong one answers wrong.
    m_impl.putRect(0x0, {1, 2, 11, 22});
    m_impl.putRect(0x1, {3, 4, 33, 44});
    m_impl.putRect(0x100, {5, 6, 55, 66});
    m_impl.putRect(0x101, {7, 8, 77, 88});
    EXPECT_EQ(m_impl.getPosition(false), (Point{1, 2}));
    EXPECT_EQ(m_impl.getPosition(true), (Point{3, 4}));
    EXPECT_EQ(m_impl.getPositionPhysical(false), (Point{5, 6}));
    EXPECT_EQ(m_impl.getPositionPhysical(true), (Point{7, 8}));
    // Sizes are differences of the edges: 11 - 1 = 10 and 22 - 2 = 20.
    EXPECT_EQ(m_impl.getSize(false), (Point{10, 20}));
    EXPECT_EQ(m_impl.getSize(true), (Point{30, 40}));
    EXPECT_EQ(m_impl.getSizePhysical(false), (Point{50, 60}));
    EXPECT_EQ(m_impl.getSizePhysical(true), (Point{70, 80}));
    Rect rect;
    m_impl.getNormalSizeRect(rect, true);
    EXPECT_EQ(rect, (Rect{3, 4, 33, 44}));
    m_impl.getNormalSizeRectPhysical(rect, false);
    EXPECT_EQ(rect, (Rect{5, 6, 55, 66}));
}

TEST_F(WindowImplDefaults, InvalidateRegionInvalidatesEachRectangle)
{
    // Regions are used only between init() and deInit(). The inner block makes sure twoRects is
    // destroyed before deInit() runs.
    ASSERT_TRUE(Region::init());
    {
        // An empty region must cause no call at all, not one with an empty rectangle.
        m_impl.invalidateRegion(Region());
        EXPECT_TRUE(m_impl.getCalls().empty());

        m_impl.invalidateRegion(Region(Rect{1, 2, 3, 4}));
        EXPECT_EQ(m_impl.getCalls(), (Calls{"invalidateRect 0x0 1 2 3 4"}));

        Region twoRects;
        // The gap between x = 10 and x = 20 keeps the two from joining into a single rectangle.
        // The test relies on this to get two calls.
        Region::add(twoRects, Region(Rect{0, 0, 10, 10}), Region(Rect{20, 0, 30, 10}));
        ASSERT_FALSE(twoRects.isSingleRect());
        m_impl.clearCalls();
        m_impl.invalidateRegion(twoRects);
        EXPECT_EQ(m_impl.getCalls(),
                  (Calls{"invalidateRect 0x0 0 0 10 10", "invalidateRect 0x0 20 0 30 10"}));
    }
    Region::deInit();
}

TEST_F(WindowImplDefaults, NormalSizeIsNeitherMinimizedNorMaximized)
{
    struct tCase
    {
        bool bMaximized;
        bool bMinimized;
        bool bExpected;
    };
    for (const tCase& c : {tCase{false, false, true}, tCase{true, false, false},
                           tCase{false, true, false}, tCase{true, true, false}})
    {
        m_impl.m_bMaximized = c.bMaximized;
        m_impl.m_bMinimized = c.bMinimized;
        EXPECT_EQ(m_impl.isNormalSize(), c.bExpected) << c.bMaximized << c.bMinimized;
    }
}

TEST_F(WindowImplDefaults, IdealSizeAppliesAnAnsweredSizeInNormalSizeOnly)
{
    // uExpectedEvents separates two ways of doing nothing: an unanswered window is asked once and
    // left alone, while a maximized one is not even asked.
    struct tCase
    {
        const char* pszName;
        bool bMaximized;
        bool bAnswered;
        std::size_t uExpectedEvents;
        Calls expected;
    };
    // The answered size is applied to the content rectangle with its corner kept: 1 + 300 = 301
    // and 2 + 200 = 202.
    const tCase cases[] = {
        {"Answered", false, true, 1, {"getRect 0x1 1 2 11 22", "setRect 0x1 1 2 301 202"}},
        {"Unanswered", false, false, 1, {}},
        {"Maximized", true, true, 0, {}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_impl.putRect(0x1, {1, 2, 11, 22});
        m_impl.clearCalls();
        m_window.m_collEvents.clear();
        m_impl.m_bMaximized = c.bMaximized;
        m_window.m_bAnswerIdealSize = c.bAnswered;
        m_window.m_idealSize = {300, 200};
        // Answering takes both settings: m_bAnswerIdealSize makes the window fill in the size, and
        // the id in m_handled makes onEvent() return true.
        m_window.m_handled = c.bAnswered ? std::set<std::uint32_t>{eEventWindowIdealSize}
                                         : std::set<std::uint32_t>{};
        m_impl.idealSize();
        EXPECT_EQ(m_window.m_collEvents.size(), c.uExpectedEvents);
        EXPECT_EQ(m_impl.getCalls(), c.expected);
    }
}

TEST_F(WindowImplDefaults, IsIdealSizeComparesTheAnsweredSizeWithTheContentSize)
{
    struct tCase
    {
        const char* pszName;
        bool bMinimized;
        bool bAnswered;
        Point ideal;
        bool bExpected;
    };
    // A window that gives no answer counts as having its ideal size, whatever stands in the ideal
    // column. Minimized wins over everything and gives false even when the sizes match.
    const tCase cases[] = {
        {"Unanswered", false, false, {1, 1}, true},
        {"AnsweredEqual", false, true, {10, 20}, true},
        {"AnsweredOtherWidth", false, true, {11, 20}, false},
        {"AnsweredOtherHeight", false, true, {10, 21}, false},
        {"Minimized", true, true, {10, 20}, false},
        {"MinimizedUnanswered", true, false, {1, 1}, false},
    };
    // The content is 15 - 5 = 10 wide and 25 - 5 = 20 high, the size that AnsweredEqual matches.
    m_impl.putRect(0x1, {5, 5, 15, 25});
    m_impl.putRect(0x0, {0, 0, 11, 20}); // the frame: not what is compared
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_impl.m_bMinimized = c.bMinimized;
        m_window.m_bAnswerIdealSize = c.bAnswered;
        m_window.m_idealSize = c.ideal;
        m_window.m_handled = c.bAnswered ? std::set<std::uint32_t>{eEventWindowIdealSize}
                                         : std::set<std::uint32_t>{};
        EXPECT_EQ(m_impl.isIdealSize(), c.bExpected);
    }
}

TEST_F(WindowImplDefaults, SendEventAnswersTheWindowsAnswer)
{
    struct tCase
    {
        bool bHandled;
        bool bBubble;
        bool bExpected;
    };
    // Unhandled bubbling events have nobody else to reach until the application exists.
    for (const tCase& c : {tCase{true, false, true}, tCase{true, true, true},
                           tCase{false, false, false}, tCase{false, true, false}})
    {
        m_window.m_handled = c.bHandled ? std::set<std::uint32_t>{4242} : std::set<std::uint32_t>{};
        // Cleared for each case so that the last check also shows that bubbling does not deliver
        // the event to the window twice.
        m_window.m_collEvents.clear();
        Vel::UIA::EventData data;
        EXPECT_EQ(m_impl.sendEvent(4242, &data, c.bBubble), c.bExpected) << c.bHandled << c.bBubble;
        EXPECT_EQ(m_window.m_collEvents, (std::vector<std::uint32_t>{4242}));
    }
}

TEST_F(WindowImplDefaults, ViewDestroyedForgetsTheHalfOnTheWindow)
{
    int iDestroyed = 0;
    RecordingWindow window(&iDestroyed);
    window.create({});
    // Taken after create(), because the count may include other instances such as the fixture's
    // own; only the difference matters.
    const int iLive = WindowImpl::getLiveCount();
    // Reports the native view as gone, which deletes the half and clears the window's pointer to
    // it. The window itself stays, since auto-delete was never set.
    window.getFake()->viewDestroyed();
    EXPECT_EQ(window.getImpl(), nullptr);
    EXPECT_EQ(WindowImpl::getLiveCount(), iLive - 1);
    EXPECT_EQ(iDestroyed, 0);
}
