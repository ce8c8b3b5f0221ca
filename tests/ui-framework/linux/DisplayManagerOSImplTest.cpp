/*
 * Checks how the display list, its bounds and its vertical flag are built from a set of monitors,
 * and how the manager follows later changes. Most tests install a function that returns a list set
 * by the test and counts its calls, so a rebuild shows both in the count and in the result. A
 * change signal does not rebuild the list at once: it queues a refresh that the main loop runs
 * later, which reads the monitors and then notifies the application. The manager's state is
 * static, so the fixture takes it down before and after each test.
 */
#include "ui-framework/linux/DisplayManagerOSImpl.h"

#include "gp/linux/GLibRef.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::GP::Rect;
using Vel::GP::DETAIL::UniqueGSource;
using Vel::Test::VirtualDisplay;
using tMonitor = DisplayManager::OSImpl::tMonitor;

namespace Vel::UIA
{
// Readable in failure messages; of this file only, as the suite is one executable.
static void PrintTo(const Display& display, std::ostream* pOut)
{
    // GoogleTest finds this through the namespace of its argument, which is why it stands in
    // Vel::UIA and not in the unnamed namespace.
    const auto rect = [&](const Rect& r)
    { *pOut << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")"; };
    rect(display.frame);
    *pOut << " visible ";
    rect(display.visibleFrame);
    *pOut << (display.bHighResolution ? " high resolution" : "") << (display.bFlag2 ? "" : " !2");
}

// Lets EXPECT_EQ compare whole lists, as the comparison of vectors looks the operator up in the
// namespace of the element.
static bool operator==(const Display& a, const Display& b)
{
    return a.frame == b.frame && a.visibleFrame == b.visibleFrame &&
           a.bHighResolution == b.bHighResolution && a.bFlag2 == b.bFlag2;
}
} // namespace Vel::UIA

namespace
{

/// What the monitor function answers, and how often it was asked.
std::vector<tMonitor> s_collMonitors;
int s_iMonitorReads = 0;
int s_iNotifications = 0;
// Taken inside the notification, so it shows the list as the application would find it at that
// moment.
std::size_t s_uDisplaysAtNotification = 0;

std::vector<tMonitor> givenMonitors()
{
    ++s_iMonitorReads;
    return s_collMonitors;
}

/// The display manager uninitialised before and after, with nothing installed.
class DisplayManagerGtk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state is static and another test of the same executable may have left the manager
        // initialised.
        DisplayManager::deInit();
        s_collMonitors.clear();
        s_iMonitorReads = 0;
        s_iNotifications = 0;
        s_uDisplaysAtNotification = 0;
    }
    void TearDown() override
    {
        DisplayManager::deInit();
        // With no function installed the manager reads the real monitors, which ListOfTheXServer
        // depends on.
        DisplayManager::OSImpl::s_pfnMonitors = nullptr;
        DisplayManager::s_pfnNotifyApplication = nullptr;
    }
};

/// The same on the X display of the tests.
class DisplayManagerOnX : public DisplayManagerGtk
{
protected:
    void SetUp() override
    {
        DisplayManagerGtk::SetUp();
        if (!VirtualDisplay::isAvailable())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    /// Emits a monitor change on the X display as GDK would on a RandR change.
    static void emitMonitorChange(const char* pszSignal)
    {
        GdkDisplay* pDisplay = gdk_display_get_default();
        // Passes the first monitor whichever signal is emitted, so nothing has really been added
        // or removed; the lists that follow come from s_collMonitors.
        g_signal_emit_by_name(pDisplay, pszSignal, gdk_display_get_monitor(pDisplay, 0));
    }
    /// A new mode or arrangement, with the same monitors.
    static void emitScreenChange()
    {
        g_signal_emit_by_name(gdk_display_get_default_screen(gdk_display_get_default()),
                              "monitors-changed");
    }
};

// One arrangement: the monitors given, in the order they are reported, and the list, bounds and
// flag expected from them.
struct tListCase
{
    const char* pszName;
    std::vector<tMonitor> monitors;
    std::vector<Display> displays;
    Rect bounds;
    bool bVertical;
};

Display display(Rect frame, Rect visible, bool bHighResolution = false)
{
    // The last field is bFlag2, which is expected to be true for each display in the list.
    return Display{frame, visible, bHighResolution, true};
}

} // namespace

TEST_F(DisplayManagerGtk, ListFromTheMonitors)
{
    const Rect main{0, 0, 1920, 1080};
    const Rect mainVisible{0, 27, 1920, 1080};
    // Each monitor is given as its frame, its work area and its scale. The expected lists are
    // sorted along the arrangement, by left edge in a row and by top edge in a column. In
    // AwayFromTheOrigin the union of (0, 0, 1, 1) and (100, 100, 900, 700) starts at the origin
    // and gives (0, 0, 900, 700). In ScaleThreshold 1.001 still counts as 1, while 1.0011 and
    // 0.998 do not. Only the last case expects bounds without the unit rectangle: those of the
    // primary itself.
    const tListCase cases[] = {
        {"None", {}, {}, {0, 0, 1, 1}, false},
        {"OneAtScale2",
         {{main, mainVisible, 2.0}},
         {display(main, mainVisible, true)},
         main,
         false},
        // The primary on the right comes second once sorted by left edge.
        {"SideBySide",
         {{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 1.0}, {main, mainVisible, 1.0}},
         {display(main, mainVisible), display({1920, 0, 3840, 1080}, {1920, 0, 3840, 1040})},
         {0, 0, 3840, 1080},
         false},
        {"AboveTheMain",
         {{main, mainVisible, 1.0}, {{0, -1080, 1920, 0}, {0, -1080, 1920, 0}, 1.0}},
         {display({0, -1080, 1920, 0}, {0, -1080, 1920, 0}), display(main, mainVisible)},
         {0, -1080, 1920, 1080},
         true},
        {"BelowTheMainSortedByTop",
         {{{200, 1080, 1480, 2104}, {200, 1080, 1480, 2104}, 1.0}, {main, mainVisible, 1.0}},
         {display(main, mainVisible), display({200, 1080, 1480, 2104}, {200, 1080, 1480, 2104})},
         {0, 0, 1920, 2104},
         true},
        {"ThreeInARow",
         {{{1000, 0, 2000, 800}, {1000, 0, 2000, 800}, 1.0},
          {{-1000, 0, 0, 800}, {-1000, 0, 0, 800}, 1.0},
          {{0, 0, 1000, 800}, {0, 0, 1000, 800}, 1.0}},
         {display({-1000, 0, 0, 800}, {-1000, 0, 0, 800}),
          display({0, 0, 1000, 800}, {0, 0, 1000, 800}),
          display({1000, 0, 2000, 800}, {1000, 0, 2000, 800})},
         {-1000, 0, 2000, 800},
         false},
        // The union always holds (0, 0, 1, 1).
        {"AwayFromTheOrigin",
         {{{100, 100, 900, 700}, {100, 100, 900, 700}, 1.0}},
         {display({100, 100, 900, 700}, {100, 100, 900, 700})},
         {0, 0, 900, 700},
         false},
        // High resolution from a factor more than 0.001 away from 1.
        {"ScaleThreshold",
         {{{0, 0, 10, 10}, {0, 0, 10, 10}, 1.001},
          {{10, 0, 20, 10}, {10, 0, 20, 10}, 1.0011},
          {{20, 0, 30, 10}, {20, 0, 30, 10}, 0.998}},
         {display({0, 0, 10, 10}, {0, 0, 10, 10}), display({10, 0, 20, 10}, {10, 0, 20, 10}, true),
          display({20, 0, 30, 10}, {20, 0, 30, 10}, true)},
         {0, 0, 30, 10},
         false},
        {"MonitorWithoutSizeLeftOut",
         {{{0, 0, 0, 0}, {0, 0, 0, 0}, 1.0}, {main, mainVisible, 1.0}},
         {display(main, mainVisible)},
         main,
         false},
        // Only monitors without size: the primary alone, never high resolution.
        {"PrimaryAloneWhenNoneHasASize",
         {{{50, 60, 50, 60}, {50, 60, 50, 60}, 2.0}, {{0, 0, 0, 0}, {0, 0, 0, 0}, 1.0}},
         {display({50, 60, 50, 60}, {50, 60, 50, 60})},
         {50, 60, 50, 60},
         false},
    };
    DisplayManager::OSImpl::s_pfnMonitors = &givenMonitors;
    for (const tListCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        s_collMonitors = c.monitors;
        // A flag and a list of before must not survive.
        DisplayManager::s_bVerticalDisplays = !c.bVertical;
        // Two displays that occur in no case, so anything carried over would show in the
        // comparison.
        DisplayManager::s_collDisplays.assign(2, display({1, 2, 3, 4}, {1, 2, 3, 4}));
        // The answer tells whether there is a display at all; only the case with no monitors
        // expects false.
        EXPECT_EQ(DisplayManager::init(), !c.displays.empty());
        EXPECT_EQ(DisplayManager::s_collDisplays, c.displays);
        EXPECT_EQ(DisplayManager::s_rectDisplayBounds, c.bounds);
        EXPECT_EQ(DisplayManager::s_bVerticalDisplays, c.bVertical);
        // Without this the next init would only answer and keep the list of the case before.
        DisplayManager::deInit();
        EXPECT_TRUE(DisplayManager::s_collDisplays.empty());
    }
}

TEST_F(DisplayManagerGtk, InitBuildsOnceAndLaterOnlyAnswers)
{
    DisplayManager::OSImpl::s_pfnMonitors = &givenMonitors;
    s_collMonitors = {{{0, 0, 800, 600}, {0, 0, 800, 600}, 1.0}};
    EXPECT_TRUE(DisplayManager::init());
    // With the monitors gone, a second init that read them again would answer false and empty the
    // list.
    s_collMonitors.clear();
    EXPECT_TRUE(DisplayManager::init());
    EXPECT_EQ(s_iMonitorReads, 1);
    EXPECT_EQ(DisplayManager::s_collDisplays.size(), 1u);
    DisplayManager::deInit();
    // A second deInit in a row must do no harm.
    DisplayManager::deInit();
    EXPECT_FALSE(DisplayManager::init()) << "init again after deInit builds afresh";
    EXPECT_EQ(s_iMonitorReads, 2);
}

TEST_F(DisplayManagerOnX, ListOfTheXServer)
{
    ASSERT_TRUE(DisplayManager::init());
    // Xvfb's one screen; without a window manager the work area is all of it.
    const Rect screen{0, 0, 1280, 1024};
    // No monitor function is installed here, so the list comes from the X server itself.
    EXPECT_EQ(DisplayManager::s_collDisplays, std::vector<Display>{display(screen, screen)});
    EXPECT_EQ(DisplayManager::s_rectDisplayBounds, screen);
    EXPECT_FALSE(DisplayManager::s_bVerticalDisplays);
}

TEST_F(DisplayManagerOnX, EachChangeReportRefreshesOnceThenNotifies)
{
    const VirtualDisplay::Deadline deadline(60s);
    DisplayManager::OSImpl::s_pfnMonitors = &givenMonitors;
    // A function pointer cannot take a lambda with captures, hence the static counters.
    DisplayManager::s_pfnNotifyApplication = []
    {
        ++s_iNotifications;
        s_uDisplaysAtNotification = DisplayManager::s_collDisplays.size();
    };
    s_collMonitors = {{{0, 0, 800, 600}, {0, 0, 800, 600}, 1.0}};
    ASSERT_TRUE(DisplayManager::init());
    // If this call connected the signals a second time, the three emissions below would queue six
    // refreshes.
    ASSERT_TRUE(DisplayManager::init()) << "follows the signals once";
    // Added after init has built its list of one, so a count of two can only come from a refresh.
    s_collMonitors.push_back({{800, 0, 1600, 600}, {800, 0, 1600, 600}, 1.0});

    emitMonitorChange("monitor-added");
    emitMonitorChange("monitor-removed");
    emitScreenChange();
    // Reports are not merged: each signal queues a refresh of its own.
    EXPECT_EQ(DisplayManager::OSImpl::getPendingRefreshes().size(), 3u);
    EXPECT_EQ(s_iMonitorReads, 1) << "nothing before the delay";

    EXPECT_TRUE(VirtualDisplay::pumpUntil([] { return s_iNotifications == 3; }, 20s));
    // One read by init and one for each of the three refreshes.
    EXPECT_EQ(s_iMonitorReads, 4);
    EXPECT_EQ(s_uDisplaysAtNotification, 2u) << "the list is rebuilt before the notification";
    EXPECT_TRUE(DisplayManager::OSImpl::getPendingRefreshes().empty());
}

TEST_F(DisplayManagerOnX, DeInitDropsPendingRefreshesAndStopsFollowing)
{
    DisplayManager::OSImpl::s_pfnMonitors = &givenMonitors;
    DisplayManager::s_pfnNotifyApplication = [] { ++s_iNotifications; };
    s_collMonitors = {{{0, 0, 800, 600}, {0, 0, 800, 600}, 1.0}};
    ASSERT_TRUE(DisplayManager::init());
    emitMonitorChange("monitor-added");
    const std::vector<GSource*> collPending = DisplayManager::OSImpl::getPendingRefreshes();
    ASSERT_EQ(collPending.size(), 1u);
    // The reference of our own keeps the source readable after deInit has dropped it; otherwise
    // the check below might look at freed memory.
    const UniqueGSource pPending(g_source_ref(collPending.front()));

    DisplayManager::deInit();
    EXPECT_TRUE(g_source_is_destroyed(pPending.get()));
    EXPECT_TRUE(DisplayManager::OSImpl::getPendingRefreshes().empty());
    // Signals sent after deInit must queue nothing, which shows that the handlers are
    // disconnected.
    emitMonitorChange("monitor-removed");
    emitScreenChange();
    EXPECT_TRUE(DisplayManager::OSImpl::getPendingRefreshes().empty()) << "no longer followed";
    // This test never runs the main loop, so the destroyed source and the empty list above carry
    // the proof that no refresh can come later.
    EXPECT_EQ(s_iNotifications, 0);
}

// The notification calls deInit from inside a running refresh, so the list of pending refreshes is
// emptied while one of them is still being carried out.
TEST_F(DisplayManagerOnX, ARefreshThatEndsTheManagerIsClean)
{
    const VirtualDisplay::Deadline deadline(60s);
    DisplayManager::OSImpl::s_pfnMonitors = &givenMonitors;
    // The application quits on the change: the other pending refresh goes too.
    DisplayManager::s_pfnNotifyApplication = []
    {
        ++s_iNotifications;
        DisplayManager::deInit();
    };
    s_collMonitors = {{{0, 0, 800, 600}, {0, 0, 800, 600}, 1.0}};
    ASSERT_TRUE(DisplayManager::init());
    emitMonitorChange("monitor-added");
    // Queues a second refresh, which deInit must drop when the first one notifies.
    emitMonitorChange("monitor-added");
    // The wait ends at the first notification; the empty pending list below shows that no second
    // one is left to come.
    EXPECT_TRUE(VirtualDisplay::pumpUntil([] { return s_iNotifications == 1; }, 20s));
    EXPECT_FALSE(DisplayManager::s_bInited);
    EXPECT_TRUE(DisplayManager::OSImpl::getPendingRefreshes().empty());
}
