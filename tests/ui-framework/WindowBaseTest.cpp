// Framework windows on the fake platform half: forwarding, showing, creating and going away.
#include "ui-framework/WindowBase.h"

#include "WindowTestSupport.h"
#include "fake/FakeWindowImpl.h"
#include "gp/Region.h"
#include "ui-framework/DisplayManager.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/Picture.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/Window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Vel::UIA
{
// Readable failures of the state comparisons.
void PrintTo(const WindowState& state, std::ostream* pStream)
{
    *pStream << "{show " << state.iShowState << ", at " << state.position.x << ","
             << state.position.y << ", size " << state.size.x << "," << state.size.y << ", kind "
             << state.iWindowKind << "}";
}
} // namespace Vel::UIA

using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::UIA::DisplayManager;
using Vel::UIA::eEventWindowCreated;
using Vel::UIA::eEventWindowWillShow;
using Vel::UIA::Picture;
using Vel::UIA::WindowBase;
using Vel::UIA::WindowState;
using Vel::UIA::Fake::WindowImpl;
using Vel::UIA::Test::RecordingWindow;

namespace
{

using Calls = std::vector<std::string>;

// The size flag is added with |= because setTitle has already marked the title as given; a plain
// assignment would lose that mark.
RecordingWindow::CreateData makeCreateData()
{
    RecordingWindow::CreateData createData;
    createData.setTitle("Updater");
    createData.uGivenFields |= RecordingWindow::CreateData::kSizeGiven;
    createData.rect = {0, 0, 627, 335};
    return createData;
}

} // namespace

TEST(WindowBase, WithoutImplementationAnswersTheEmptyValues)
{
    // Without create() there is no platform half, so each call below has to cope with a null
    // implementation.
    RecordingWindow window;
    EXPECT_EQ(window.getImpl(), nullptr);
    EXPECT_EQ(window.getSize(true), (Point{0, 0}));
    EXPECT_EQ(window.getSize(false), (Point{0, 0}));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.releaseKeyFocus());
    EXPECT_EQ(window.getOSHandle(), nullptr);
    EXPECT_EQ(window.getNSView(), nullptr);
    EXPECT_EQ(window.timerResponseClientData(), nullptr);
    // With no half to convert the coordinates, the point must come back unchanged.
    Point point{3, 4};
    window.toScreen(point);
    EXPECT_EQ(point, (Point{3, 4}));
    Picture picture;
    // Switched on so that the false below comes from the missing half and not from the window
    // being an on-screen one.
    window.setUseOffscreenPicture(true);
    EXPECT_FALSE(window.updateOffscreenPicture(picture));
    // Neither may reach a missing implementation.
    EXPECT_FLOAT_EQ(window.getBackingScaleFactor(), 1.0f);
    window.textInputResetMarkedRange();
    window.destroy();
    window.invalidate();
    window.invalidateRegion(Vel::GP::Region(Rect{0, 0, 5, 5}));
    window.setCursor(nullptr);
    window.resetCursor();
    window.setKeyFocus();
    EXPECT_EQ(window.getImpl(), nullptr);
}

TEST(WindowBase, CreateStoresTheHalfBeforeTheNativeWindowIsBuilt)
{
    RecordingWindow window;
    window.create(makeCreateData());
    WindowImpl* pFake = window.getFake();
    ASSERT_NE(pFake, nullptr);
    EXPECT_EQ(pFake, WindowImpl::getLatest());
    EXPECT_EQ(pFake->m_iWindowClass, 0);
    EXPECT_STREQ(pFake->m_createData.getTitle(), "Updater");
    EXPECT_EQ(pFake->m_createData.rect, (Rect{0, 0, 627, 335}));
    ASSERT_EQ(window.m_collEvents, (std::vector<std::uint32_t>{eEventWindowCreated}));
    // The created event must find getImpl() already set, so a handler can use the window while it
    // is still being created.
    EXPECT_TRUE(window.m_collImplPresentAtEvent[0]);
    EXPECT_EQ(window.getSize(true), (Point{627, 335}));
}

TEST(WindowBase, DestroyingTheWindowDeletesItsHalf)
{
    // The live count covers the whole process, so the test compares it with its own starting value
    // instead of with zero.
    const int iLiveBefore = WindowImpl::getLiveCount();
    {
        RecordingWindow window;
        window.create(makeCreateData());
        EXPECT_EQ(WindowImpl::getLiveCount(), iLiveBefore + 1);
    }
    EXPECT_EQ(WindowImpl::getLiveCount(), iLiveBefore);
}

TEST(WindowBase, ShowSendsWillShowOnlyBeforeTheWindowIsVisible)
{
    // Crosses three starting states (no half, hidden, visible) with show and hide. The event is
    // expected only for a show on a window that is not visible yet, and a window without a half
    // counts as not visible.
    struct tCase
    {
        const char* pszName;
        bool bCreate;
        bool bVisibleBefore;
        bool bShow;
        bool bExpectWillShow;
    };
    const tCase cases[] = {
        {"NoImplementationShow", false, false, true, true},
        {"NoImplementationHide", false, false, false, false},
        {"HiddenShow", true, false, true, true},
        {"HiddenHide", true, false, false, false},
        {"VisibleShow", true, true, true, false},
        {"VisibleHide", true, true, false, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        RecordingWindow window;
        if (c.bCreate)
        {
            window.create(makeCreateData());
            // Made visible directly on the fake, so the window's own show() runs for the first
            // time in the step under test.
            if (c.bVisibleBefore)
                window.getFake()->show(true);
            // Creating the window has already recorded an event, and showing the fake has recorded
            // a call. Both logs start afresh here, so index 0 below belongs to the show() under
            // test.
            window.getFake()->clearCalls();
            window.m_collEvents.clear();
            window.m_collImplCallsAtEvent.clear();
        }
        window.show(c.bShow);
        if (c.bExpectWillShow)
        {
            ASSERT_EQ(window.m_collEvents, (std::vector<std::uint32_t>{eEventWindowWillShow}));
            // Sent before the native window is asked to show.
            EXPECT_EQ(window.m_collImplCallsAtEvent[0], 0u);
        }
        else
        {
            EXPECT_TRUE(window.m_collEvents.empty());
        }
        if (c.bCreate)
        {
            // The request is passed on even when nothing changes: VisibleShow still records "show
            // 1", only without the event.
            EXPECT_EQ(window.getFake()->getCalls(), (Calls{c.bShow ? "show 1" : "show 0"}));
            EXPECT_EQ(window.isVisible(), c.bShow);
        }
    }
}

TEST(WindowBase, ShowSurvivesAWillShowHandlerThatClosesTheWindow)
{
    RecordingWindow window;
    window.create(makeCreateData());
    // The handler destroys the half while show() is still running. After sending the event, show()
    // must therefore look at the implementation again and not use a pointer it fetched before.
    window.m_bDestroyOnWillShow = true;
    window.show(true);
    EXPECT_EQ(window.getImpl(), nullptr);
    EXPECT_FALSE(window.isVisible());
}

TEST(WindowBase, AutoDeleteReachesTheHalfBeforeAndAfterCreate)
{
    // The flag can be set while there is no half yet, in which case create() has to hand it over,
    // or afterwards, when it must reach the existing half at once.
    for (const bool bBeforeCreate : {true, false})
    {
        SCOPED_TRACE(bBeforeCreate ? "before" : "after");
        // Kept outside the window, because the window is gone by the time the count is read.
        int iDestroyed = 0;
        // Allocated with plain new because destroy() ends up deleting the object. An automatic
        // variable or a smart pointer would delete it a second time, and pWindow must not be used
        // after destroy().
        auto* pWindow = new RecordingWindow(&iDestroyed);
        if (bBeforeCreate)
            pWindow->setAutoDelete(true);
        pWindow->create(makeCreateData());
        if (!bBeforeCreate)
            pWindow->setAutoDelete(true);
        EXPECT_TRUE(pWindow->getFake()->getDeleteWindowObject());
        const int iLive = WindowImpl::getLiveCount();
        // The fake closes its native view at once; the window object goes with it.
        pWindow->destroy();
        EXPECT_EQ(iDestroyed, 1);
        EXPECT_EQ(WindowImpl::getLiveCount(), iLive - 1);
    }
}

TEST(WindowBase, WithoutAutoDeleteTheWindowOutlivesItsHalf)
{
    int iDestroyed = 0;
    // An automatic object, which works because auto-delete is left off: destroy() takes away the
    // half only.
    RecordingWindow window(&iDestroyed);
    window.create(makeCreateData());
    EXPECT_FALSE(window.getFake()->getDeleteWindowObject());
    window.destroy();
    EXPECT_EQ(iDestroyed, 0);
    // From here on the window must answer as if it had never been created: zero size, scale 1, and
    // calls without effect.
    EXPECT_EQ(window.getImpl(), nullptr);
    EXPECT_EQ(window.getSize(true), (Point{0, 0}));
    EXPECT_FLOAT_EQ(window.getBackingScaleFactor(), 1.0f);
    window.textInputResetMarkedRange();
}

TEST(WindowBase, ForwardsToTheHalf)
{
    RecordingWindow window;
    window.create(makeCreateData());
    WindowImpl& fake = *window.getFake();
    // Drops what create() recorded, so the list compared below holds only the calls made by this
    // test.
    fake.clearCalls();
    Picture picture;
    // This refusal comes from the window itself. The list below contains updateOffscreenPicture
    // once, for the second call, so the first never reached the half.
    EXPECT_FALSE(window.updateOffscreenPicture(picture)); // not an off-screen window
    window.setUseOffscreenPicture(true);
    EXPECT_TRUE(window.updateOffscreenPicture(picture));
    window.textInputResetMarkedRange();
    window.setKeyFocus();
    EXPECT_TRUE(window.releaseKeyFocus());
    // The second release is forwarded as well, as the two entries in the list show. The false is
    // the half's answer, not a shortcut in the window.
    EXPECT_FALSE(window.releaseKeyFocus());
    window.setWindowIcon(nullptr, 7);
    window.startRelativeMouseMove();
    window.invalidate();
    EXPECT_EQ(fake.getCalls(), (Calls{"updateOffscreenPicture", "textInputResetMarkedRange",
                                      "setKeyFocus", "releaseKeyFocus", "releaseKeyFocus",
                                      "setWindowIcon 7", "startRelativeMouseMove", "invalidate"}));
    // Differs from the 1.0 that a window without a half reports, so the value must have come from
    // the fake.
    EXPECT_FLOAT_EQ(window.getBackingScaleFactor(), 2.0f);
    EXPECT_EQ(window.getOSHandle(), &fake);
    Point point{3, 4};
    window.toScreen(point);
    // The half moved the point by 100 and 50: 3 + 100 = 103 and 4 + 50 = 54.
    EXPECT_EQ(point, (Point{103, 54}));
}

TEST(WindowBase, NativeViewOnlyFromTheNativeHalf)
{
    RecordingWindow window;
    window.create(makeCreateData());
    WindowImpl& fake = *window.getFake();
    // Only the address matters; the variable stands in for a native view.
    int iView = 0;
    fake.m_pNativeView = &iView;
    EXPECT_EQ(window.getNSView(), &iView);
    // The view pointer is still set, so the null that follows depends on the half's native flag
    // alone.
    fake.m_bNative = false;
    EXPECT_EQ(window.getNSView(), nullptr);
}

TEST(WindowBase, FixupWindowStateKeepsOnlyPositionsOnTheDisplays)
{
    // A position is kept if it lies within the display bounds, with all four edges included: x =
    // 1920 stays and x = 1921 does not. When one coordinate is outside, both are reset, so {-1281,
    // 5} becomes {0, 0} and not {0, 5}.
    struct tCase
    {
        const char* pszName;
        Rect bounds;
        Point position;
        Point expected;
    };
    // A display left of and above the main one gives the union negative edges.
    const Rect wide{-1280, -200, 1920, 1080};
    const tCase cases[] = {
        {"Inside", wide, {300, 400}, {300, 400}},
        {"NegativeInside", wide, {-1000, -100}, {-1000, -100}},
        {"LeftEdge", wide, {-1280, 0}, {-1280, 0}},
        {"TopEdge", wide, {0, -200}, {0, -200}},
        {"RightEdge", wide, {1920, 5}, {1920, 5}},
        {"BottomEdge", wide, {5, 1080}, {5, 1080}},
        {"LeftOf", wide, {-1281, 5}, {0, 0}},
        {"Above", wide, {5, -201}, {0, 0}},
        {"BeyondRight", wide, {1921, 5}, {0, 0}},
        {"BeyondBottom", wide, {5, 1081}, {0, 0}},
        // A union that starts right of 0: its width alone would let x = 50 through.
        {"LeftOfShiftedUnion", {100, 100, 2020, 1180}, {50, 150}, {0, 0}},
        {"BeyondShiftedUnion", {100, 100, 2020, 1180}, {2021, 150}, {0, 0}},
        {"InsideShiftedUnion", {100, 100, 2020, 1180}, {2000, 1150}, {2000, 1150}},
        {"NoDisplays", {}, {1, 0}, {0, 0}},
    };
    // The bounds are static and shared with other tests, so they are put back at the end. The loop
    // uses EXPECT and not ASSERT, which would return early and skip the restore.
    const Rect saved = DisplayManager::s_rectDisplayBounds;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        DisplayManager::s_rectDisplayBounds = c.bounds;
        // Every field gets a value of its own, and the expected state is a copy with only the
        // position replaced. A fix-up that touched another field would fail the comparison.
        WindowState state;
        state.iShowState = 2;
        state.position = c.position;
        state.size = {640, 480};
        state.iReserved1 = 11;
        state.iReserved2 = 12;
        state.iWindowKind = 4;
        state.iReserved3 = 13;
        WindowState expected = state;
        expected.position = c.expected;
        EXPECT_EQ(WindowBase::fixupWindowState(state), expected);
    }
    DisplayManager::s_rectDisplayBounds = saved;
}

TEST(WindowCreateData, StartsEmptyWithTheSecondFlagSet)
{
    // bFlag2 is the one field that starts switched on. The title reads as an empty string and not
    // as null, although no title has been set.
    const WindowBase::CreateData createData;
    EXPECT_EQ(createData.uGivenFields, 0u);
    EXPECT_EQ(createData.uStyle, 0u);
    EXPECT_FALSE(createData.bFlag1);
    EXPECT_TRUE(createData.bFlag2);
    EXPECT_FALSE(createData.bFlag3);
    EXPECT_FALSE(createData.getAllowResourceScaling());
    EXPECT_EQ(createData.rect, Rect{});
    EXPECT_STREQ(createData.getTitle(), "");
    EXPECT_EQ(createData.uBackgroundColour, 0u);
    EXPECT_EQ(createData.pParent, nullptr);
}

TEST(WindowCreateData, SetTitleCopiesTheTerminatorAndMarksOnlyTheTitle)
{
    WindowBase::CreateData createData;
    createData.uGivenFields = 0x04; // means nothing; setTitle leaves it alone
    createData.setTitle("A longer title");
    // Setting the title adds its own bit, 0x10, to what was there: 0x04 | 0x10 = 0x14.
    EXPECT_EQ(createData.uGivenFields, 0x14u);
    EXPECT_STREQ(createData.getTitle(), "A longer title");
    createData.setTitle("Short");
    EXPECT_STREQ(createData.getTitle(), "Short");
    // The buffer keeps its largest size: 14 characters and the terminator make 15, although
    // "Short" needs only 6. This is why the terminator must be copied too; without it the old tail
    // would show and the title would read "Shortger title".
    EXPECT_EQ(createData.title.size(), std::string("A longer title").size() + 1);
    createData.setTitle("");
    EXPECT_STREQ(createData.getTitle(), "");
}

TEST(Window, GlobalInitSetsAndGlobalDeinitClearsTheFlag)
{
    // The flag belongs to the whole process, so it is cleared first to give a known start whatever
    // ran before. This also calls globalDeinit() without relying on an earlier globalInit().
    Vel::UIA::Window::globalDeinit();
    EXPECT_FALSE(Vel::UIA::Window::isGlobalInitialized());
    EXPECT_TRUE(Vel::UIA::Window::globalInit());
    EXPECT_TRUE(Vel::UIA::Window::isGlobalInitialized());
    Vel::UIA::Window::globalDeinit();
    EXPECT_FALSE(Vel::UIA::Window::isGlobalInitialized());
}
