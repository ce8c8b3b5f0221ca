// Widget windows on GTK under the tests' X display: the screen, hover repaints, closing, and a
// button driven by the pointer.
#include "vwl/Window.h"

#include "vwl/Button.h"

#include "support/VirtualDisplay.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/EventTimerManager.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/WindowCreateData.h"
#include "ui-framework/linux/DeviceContextImpl.h"
#include "vwl/Lib.h"
#include "vwl/PaintContext.h"
#include "vwl/PanelDrawer.h"
#include "vwl/Widget.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Vel::VWL;
using namespace std::chrono_literals;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::Test::VirtualDisplay;

namespace
{

// The built-in sheet's colours: bars, everything else, and anything under the pointer.
constexpr std::uint32_t kRootColour = 0xFF202020;
// Screenshots are compared with these values for exact equality, so a colour change in the sheet
// has to be followed here.
constexpr std::uint32_t kWidgetColour = 0xFFC0C0C0;
constexpr std::uint32_t kHoverColour = 0xFFD0D0D0;
constexpr std::uint32_t kBorderColour = 0xFF808080;
// Its width is also the row length of a screenshot: pixel (x, y) sits at y * 627 + x, so (1, 2) is
// entry 1255.
constexpr Point kWindowSize{627, 335};

using Log = std::vector<std::string>;

/// The library (its region allocator and the built-in sheet) outlives every widget of the tests.
class LibraryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(Lib::init()); }
    void TearDown() override { Lib::deInit(); }
};

// Registered while globals are initialised, before the tests are run. GoogleTest takes ownership
// of the environment, so nothing here deletes it; the variable exists only to make the call
// happen.
[[maybe_unused]] ::testing::Environment* const g_pLibraryEnvironment =
    ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

/// Paints only its panel, through the drawer, as the sheet gives it for its class; logs its
/// paints by name.
class PanelWidget : public Widget
{
public:
    PanelWidget(const char* pszClass, std::string strName, bool bHoverable, Log& rLog)
        : m_symClass(std::string(pszClass))
        , m_strName(std::move(strName))
        , m_rLog(rLog)
    {
        // Decides whether the pointer can be over this widget. With the flag off, moving across it
        // changes neither the hover widget nor its colour.
        setFlag(eFlagCanOver, bHoverable);
    }

    vel::symbol getClass() const override { return m_symClass; }
    void onPaint(PaintContext& context) override
    {
        // Written on each paint, so the log tells which widgets a repaint touched and in what
        // order, a parent before its children.
        m_rLog.push_back(m_strName);
        m_drawer.drawPanelItem(*this, context);
    }

private:
    vel::symbol m_symClass;
    std::string m_strName;
    Log& m_rLog;
    PanelDrawer m_drawer;
};

/// Records the clip of every paint request and counts the ticks it gets.
class RecordingWindow : public Window<Vel::UIA::StandaloneWindow>
{
public:
    // Only watches: every event still goes on to the window's own handling, so recording changes
    // nothing about ticks or painting.
    bool onEvent(std::uint32_t uId, Vel::UIA::EventData* pData) override
    {
        if (uId == Vel::UIA::eEventTimer)
            ++iTicks;
        if (uId == Vel::UIA::eEventWindowPaint)
        {
            // The cast gives null for any other kind of device context, and such a request leaves
            // no clip.
            auto* pContext = dynamic_cast<Vel::UIA::DeviceContextImpl*>(
                static_cast<Vel::UIA::PaintEventData*>(pData)->pDeviceContext);
            if (pContext && pContext->getOSHandle())
            {
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // Cairo reports the bounding box of the clip in doubles; the casts cut off
                // fractions. Read before the window handles the event, it is the area the paint
                // request came with.
                cairo_clip_extents(pContext->getOSHandle(), &x1, &y1, &x2, &y2);
                collPaintClips.push_back({static_cast<int>(x1), static_cast<int>(y1),
                                          static_cast<int>(x2), static_cast<int>(y2)});
            }
        }
        return Window<Vel::UIA::StandaloneWindow>::onEvent(uId, pData);
    }

    int iTicks = 0;
    std::vector<Rect> collPaintClips;
};

/// A shown 627 x 335 window over the root `showWindow` is given, with the pointer resting at
/// (5, 5) of it; the screen and the pointer in window coordinates.
class GtkWindowFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once for each test suite built on this fixture, so `startGtk` is called several
        // times in one run.
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    void showWindow(std::shared_ptr<Widget> spRoot)
    {
        m_upWindow->setRoot(std::move(spRoot), "root");
        Vel::UIA::WindowCreateData data;
        data.setTitle(::testing::UnitTest::GetInstance()->current_test_info()->name());
        data.uStyle = 0x0001;
        data.uGivenFields |= Vel::UIA::WindowCreateData::kSizeGiven | 0x04;
        data.rect = {0, 0, kWindowSize.x, kWindowSize.y};
        m_upWindow->create(data);
        m_upWindow->show(true);
        // The first paint request is the sign that the window is up; only then is its place on the
        // screen asked for. A failed assertion in here counts as fatal for `SetUp`, so GoogleTest
        // skips the test body.
        ASSERT_TRUE(
            VirtualDisplay::pumpUntil([&] { return !m_upWindow->collPaintClips.empty(); }, 10s));
        // Turned in place from the content's corner into screen coordinates. Pointer moves and
        // screenshots add this offset and do not ask again, so the window must stay where it is.
        m_origin = {0, 0};
        m_upWindow->toScreen(m_origin);
        // Parks the pointer away from the children, which start at (20, 20) in one tree and at
        // (200, 100) in the other, so tests begin with nothing hovered.
        ASSERT_TRUE(movePointer({5, 5}));
        settle();
    }

    void TearDown() override
    {
        // GoogleTest calls this even when `SetUp` failed, possibly before there was a platform
        // window to destroy.
        if (m_upWindow->getImpl())
            m_upWindow->destroy();
    }

    /// Moves the pointer to a point of the window's content.
    bool movePointer(const Point& point) const
    {
        return xdotool("mousemove " + std::to_string(m_origin.x + point.x) + " " +
                       std::to_string(m_origin.y + point.y));
    }

    /// Runs the main loop a little, so that queued X events and a few ticks arrive.
    static void settle()
    {
        // The predicate ends the wait at 300 ms, and the limit of 400 ms only has to lie beyond
        // it. Called after an awaited event, this also gives surplus events time to arrive, so
        // exact comparisons of a log can catch them.
        const auto end = std::chrono::steady_clock::now() + 300ms;
        VirtualDisplay::pumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, 400ms);
    }

    /// The window's content on the screen, one 0xFFRRGGBB value per pixel.
    std::vector<std::uint32_t> screenshot() const
    {
        // Another process takes the picture, so this one's drawing requests must have been carried
        // out by the X server first.
        gdk_display_sync(gdk_display_get_default());
        // A writable array, as `mkstemp` replaces the Xs in place with the name it picked.
        char szPath[] = "/tmp/vel-vwl-shot-XXXXXX";
        const int iFd = ::mkstemp(szPath);
        // An empty result stands for failure here and below, which is why callers assert the size
        // before they index the shot.
        if (iFd < 0)
            return {};
        ::close(iFd);
        // Crops the window's area out of the whole screen and writes bare RGB, three bytes a pixel
        // without a header: 627 x 335 makes 210045 pixels or 630135 bytes.
        const std::string strCommand =
            "import -window root -crop " + std::to_string(kWindowSize.x) + "x" +
            std::to_string(kWindowSize.y) + "+" + std::to_string(m_origin.x) + "+" +
            std::to_string(m_origin.y) + " +repage -depth 8 rgb:" + szPath;
        std::vector<unsigned char> collBytes;
        if (std::system(strCommand.c_str()) == 0)
        {
            std::ifstream file(szPath, std::ios::binary);
            collBytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        // Outside the branch, so the temporary file goes away even when the command failed.
        std::remove(szPath);
        std::vector<std::uint32_t> collPixels;
        // Stops before an incomplete last pixel. The bytes C0 C0 C0 become 0xFFC0C0C0, the form of
        // the colour constants above, with the alpha filled in.
        for (std::size_t i = 0; i + 2 < collBytes.size(); i += 3)
            collPixels.push_back(0xFF000000u | (std::uint32_t(collBytes[i]) << 16) |
                                 (std::uint32_t(collBytes[i + 1]) << 8) | collBytes[i + 2]);
        return collPixels;
    }

    /// The pixels of `rect` in `collShot` that are not `uColour`.
    static int countOther(const std::vector<std::uint32_t>& collShot, const Rect& rect,
                          std::uint32_t uColour)
    {
        // The right and bottom edges are exclusive. Nothing checks the index, so the shot must
        // have its full size and `rect` must lie inside the window.
        int iOther = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                iOther +=
                    collShot[static_cast<std::size_t>(y) * kWindowSize.x + x] == uColour ? 0 : 1;
        return iOther;
    }

    /// The pixels of `rect` that are not its panel: the border colour on its one-pixel frame,
    /// `uFill` inside.
    static int countOffPanel(const std::vector<std::uint32_t>& collShot, const Rect& rect,
                             std::uint32_t uFill)
    {
        int iOther = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                // With exclusive edges the last row is bottom - 1. A panel of 100 x 50 thus has
                // 296 frame pixels and 4704 inside.
                const bool bFrame =
                    y == rect.top || y == rect.bottom - 1 || x == rect.left || x == rect.right - 1;
                iOther += collShot[static_cast<std::size_t>(y) * kWindowSize.x + x] ==
                                  (bFrame ? kBorderColour : uFill)
                              ? 0
                              : 1;
            }
        return iOther;
    }

    /// Runs xdotool with `strArguments` after the queued requests have reached the server.
    static bool xdotool(const std::string& strArguments)
    {
        gdk_display_sync(gdk_display_get_default());
        // Returns once xdotool has exited with success, which does not mean the window has seen
        // the input: its events arrive when the main loop is pumped, so callers wait for the
        // effect.
        return std::system(("xdotool " + strArguments).c_str()) == 0;
    }

    // Declared before the window and so destroyed after it: the window can end its subscription
    // while the master timer still exists.
    Vel::UIA::EventTimerManager m_manager;
    std::unique_ptr<RecordingWindow> m_upWindow = std::make_unique<RecordingWindow>();
    Point m_origin;
};

/// On the built-in sheet, a root of class "Bar" holding "plain" at (20, 20) and "hover" at
/// (300, 100), both 100 x 50 and of a class no rule names; only "hover" can be hovered.
class WindowOnGtkTest : public GtkWindowFixture
{
protected:
    void SetUp() override
    {
        // The tree is finished before the window is shown, so the first paint already contains it.
        m_spRoot->insertChildWidget(m_spPlain, "plain");
        m_spPlain->setSize({100, 50});
        m_spPlain->setPos({kPlainRect.left, kPlainRect.top});
        m_spRoot->insertChildWidget(m_spHover, "hover");
        m_spHover->setSize({100, 50});
        m_spHover->setPos({kHoverRect.left, kHoverRect.top});
        showWindow(m_spRoot);
    }

    // Edges, not a size: left, top, right, bottom. From (20, 20) to (120, 70) is 100 x 50.
    static constexpr Rect kPlainRect{20, 20, 120, 70};
    static constexpr Rect kHoverRect{300, 100, 400, 150};

    Log m_log;
    std::shared_ptr<PanelWidget> m_spRoot =
        std::make_shared<PanelWidget>("Bar", "root", false, m_log);
    std::shared_ptr<PanelWidget> m_spPlain =
        std::make_shared<PanelWidget>("TestPanel", "plain", false, m_log);
    std::shared_ptr<PanelWidget> m_spHover =
        std::make_shared<PanelWidget>("TestPanel", "hover", true, m_log);
};

// The last count expects exactly 10000 misses: both children, 5000 pixels each, differ from the
// root's fill in border and inside alike. Any more would be a flaw in the root's own panel, any
// fewer a child not fully drawn.
TEST_F(WindowOnGtkTest, ScreenShowsTheWidgetsColours)
{
    const std::vector<std::uint32_t> collShot = screenshot();
    ASSERT_EQ(collShot.size(), std::size_t(kWindowSize.x) * kWindowSize.y);
    EXPECT_EQ(countOffPanel(collShot, kPlainRect, kWidgetColour), 0);
    EXPECT_EQ(countOffPanel(collShot, kHoverRect, kWidgetColour), 0);
    // Everything but the children is the root's panel.
    EXPECT_EQ(countOffPanel(collShot, {0, 0, kWindowSize.x, kWindowSize.y}, kRootColour),
              (100 * 50) * 2);
}

TEST_F(WindowOnGtkTest, HoveringRepaintsOnlyTheHoveredWidgetsRectangle)
{
    ASSERT_GT(m_upWindow->iTicks, 0) << "the window ticks with the master timer";
    // Forgets the paints of showing the window, so log and clips describe the hover alone.
    m_log.clear();
    m_upWindow->collPaintClips.clear();
    // The middle of the hovered widget, which spans 300 to 400 and 100 to 150.
    ASSERT_TRUE(movePointer({350, 125}));
    // Waits for both, as the hover widget is set before the repaint has to arrive. It also ensures
    // that the loop over the clips below has at least one to check.
    ASSERT_TRUE(VirtualDisplay::pumpUntil(
        [&] {
            return m_upWindow->getOverWidget() == m_spHover.get() &&
                   !m_upWindow->collPaintClips.empty();
        },
        5s));
    settle();

    // The root is painted under the hovered widget only, inside its rectangle.
    EXPECT_EQ(m_log, (Log{"root", "hover"}));
    for (const Rect& clip : m_upWindow->collPaintClips)
        EXPECT_EQ(clip, kHoverRect);
    const std::vector<std::uint32_t> collShot = screenshot();
    ASSERT_EQ(collShot.size(), std::size_t(kWindowSize.x) * kWindowSize.y);
    // Only the inside changes to the hover colour; the frame is still expected in the border
    // colour.
    EXPECT_EQ(countOffPanel(collShot, kHoverRect, kHoverColour), 0);
    EXPECT_EQ(countOffPanel(collShot, kPlainRect, kWidgetColour), 0);
}

TEST_F(WindowOnGtkTest, ClosingEndsTheTimerSubscription)
{
    ASSERT_NE(m_upWindow->getTimer(), nullptr);
    m_upWindow->destroy();
    EXPECT_EQ(m_upWindow->getTimer(), nullptr);
    // Taken after `destroy`, so only ticks arriving later could raise it, and `settle` gives them
    // time to.
    const int iTicks = m_upWindow->iTicks;
    settle();
    EXPECT_EQ(m_upWindow->iTicks, iTicks);
}

/// An empty-text button of 120 x 40 at (200, 100) on a root of class "Bar"; every signal is
/// logged, clicks with their double flag.
class ButtonOnGtkTest : public GtkWindowFixture
{
protected:
    void SetUp() override
    {
        m_spButton->style("", "");
        m_spButton->setSize(
            {kButtonRect.right - kButtonRect.left, kButtonRect.bottom - kButtonRect.top});
        m_spButton->setPos({kButtonRect.left, kButtonRect.top});
        m_spRoot->insertChildWidget(m_spButton, "button");
        Button& b = *m_spButton;
        // Signals are connected before the window is shown, so whatever showing it sets off is
        // logged as well.
        m_collConnections.emplace_back(b.m_sigPress.connect(
            [this](const Button::tSignalData*, const Point&) { m_log.push_back("press"); }));
        // The flag becomes part of the entry: "click d0" for a plain click, "click d1" for one
        // that counts as double.
        m_collConnections.emplace_back(
            b.m_sigClick.connect([this](const Button::tSignalData* p)
                                 { m_log.push_back("click d" + std::to_string(p->uDouble)); }));
        m_collConnections.emplace_back(b.m_sigDoubleClick.connect(
            [this](const Button::tSignalData* p)
            { m_log.push_back("double d" + std::to_string(p->uDouble)); }));
        m_collConnections.emplace_back(
            b.m_sigRelease.connect([this] { m_log.push_back("release"); }));
        m_collConnections.emplace_back(b.m_sigEnter.connect([this] { m_log.push_back("enter"); }));
        m_collConnections.emplace_back(b.m_sigLeave.connect([this] { m_log.push_back("leave"); }));
        m_collConnections.emplace_back(
            b.m_sigHoldRepeat.connect([this] { m_log.push_back("repeat"); }));
        showWindow(m_spRoot);
    }

    /// The log without the pointer's enter and leave.
    Log buttonSignals() const
    {
        // Enter and leave depend on how the pointer got there, not on the press, so tests of the
        // button sequence compare without them.
        Log coll;
        for (const std::string& str : m_log)
            if (str != "enter" && str != "leave")
                coll.push_back(str);
        return coll;
    }
    std::size_t countOf(const std::string& strEntry) const
    {
        return static_cast<std::size_t>(std::count(m_log.begin(), m_log.end(), strEntry));
    }
    static constexpr Rect kButtonRect{200, 100, 320, 140};
    /// The button's inside, clear of any border.
    static constexpr Rect kInside{kButtonRect.left + 3, kButtonRect.top + 3, kButtonRect.right - 3,
                                  kButtonRect.bottom - 3};
    // The centre of the button, which spans 200 to 320 and 100 to 140.
    static constexpr Point kOnButton{260, 120};

    Log m_log;
    // Kept apart from `m_log`, so that paints of the root do not mix with the button's signals.
    Log m_paints;
    std::shared_ptr<PanelWidget> m_spRoot =
        std::make_shared<PanelWidget>("Bar", "root", false, m_paints);
    std::shared_ptr<Button> m_spButton = std::make_shared<Button>();
    // Declared last and so destroyed first: the slots, which capture the fixture, are disconnected
    // before the log and the button go.
    std::vector<boost::signals2::scoped_connection> m_collConnections;
};

TEST_F(ButtonOnGtkTest, AClickPressesReleasesAndClicks)
{
    ASSERT_TRUE(movePointer(kOnButton));
    ASSERT_TRUE(xdotool("click 1"));
    // The click is the last signal of the sequence, so once it is there the press and the release
    // must be logged too. The exact comparison below also rules out a repeat during a short click.
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return countOf("click d0") > 0; }, 5s));
    settle();
    EXPECT_EQ(buttonSignals(), (Log{"press", "release", "click d0"}));
}

struct tDoubleClickCase
{
    const char* pszName;
    bool bOption;
    // The entry expected for the second click. Its first word names the signal it came through, so
    // the option changes the signal while the flag is 1 in both cases.
    const char* pszSecond;
};

class ButtonDoubleClickOnGtk : public ButtonOnGtkTest,
                               public ::testing::WithParamInterface<tDoubleClickCase>
{
};

TEST_P(ButtonDoubleClickOnGtk, TheSecondClickCarriesTheDoubleFlag)
{
    m_spButton->setDoubleClickOption(GetParam().bOption);
    ASSERT_TRUE(movePointer(kOnButton));
    ASSERT_TRUE(xdotool("click --repeat 2 --delay 40 1"));
    // Waits for the releases because they look the same in both cases, while the name of the
    // second click's signal depends on the option.
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return countOf("release") == 2; }, 5s));
    settle();
    Log collClicks;
    // Keeps both kinds of click and drops the rest. With the option on, a second click reported
    // through both signals would leave three entries and fail the comparison.
    for (const std::string& str : m_log)
        if (str.rfind("click", 0) == 0 || str.rfind("double", 0) == 0)
            collClicks.push_back(str);
    EXPECT_EQ(collClicks, (Log{"click d0", GetParam().pszSecond}));
}

INSTANTIATE_TEST_SUITE_P(Options, ButtonDoubleClickOnGtk,
                         ::testing::Values(tDoubleClickCase{"OptionOff", false, "click d1"},
                                           tDoubleClickCase{"OptionOn", true, "double d1"}),
                         [](const ::testing::TestParamInfo<tDoubleClickCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

TEST_F(ButtonOnGtkTest, EnteringAndLeavingSignalAndRepaintInTheOverColourAndBack)
{
    std::vector<std::uint32_t> collShot = screenshot();
    ASSERT_EQ(collShot.size(), std::size_t(kWindowSize.x) * kWindowSize.y);
    // Checks the resting colour first, so the change seen after entering is known to come from the
    // pointer. The inset area leaves out the border, so a single colour is enough.
    EXPECT_EQ(countOther(collShot, kInside, kWidgetColour), 0);

    ASSERT_TRUE(movePointer(kOnButton));
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return countOf("enter") == 1; }, 5s));
    settle();
    collShot = screenshot();
    ASSERT_EQ(collShot.size(), std::size_t(kWindowSize.x) * kWindowSize.y);
    EXPECT_EQ(countOther(collShot, kInside, kHoverColour), 0);

    // Back to the parking place, over the root, which cannot be hovered.
    ASSERT_TRUE(movePointer({5, 5}));
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return countOf("leave") == 1; }, 5s));
    settle();
    collShot = screenshot();
    ASSERT_EQ(collShot.size(), std::size_t(kWindowSize.x) * kWindowSize.y);
    EXPECT_EQ(countOther(collShot, kInside, kWidgetColour), 0);
    // An exact comparison: moving across the button gives one enter and one leave, with no press
    // or click in between.
    EXPECT_EQ(m_log, (Log{"enter", "leave"}));
}

TEST_F(ButtonOnGtkTest, AHeldButtonRepeatsUntilTheRelease)
{
    ASSERT_TRUE(movePointer(kOnButton));
    ASSERT_TRUE(xdotool("mousedown 1"));
    // Three repeats show that the signal keeps coming and is not a single late one. The long limit
    // avoids assuming any particular repeat rate.
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return countOf("repeat") >= 3; }, 10s));
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return countOf("release") == 1; }, 5s));
    // Counted once the release has been logged, so any repeat that still comes while the loop runs
    // on would make the numbers differ.
    const std::size_t uRepeats = countOf("repeat");
    settle();
    EXPECT_EQ(countOf("repeat"), uRepeats) << "no repeat after the release";
    const Log coll = buttonSignals();
    // Guards the access to the entry before the last. With three repeats the list has six entries
    // and the release is at index 4.
    ASSERT_GE(coll.size(), 3u);
    EXPECT_EQ(coll.front(), "press");
    EXPECT_EQ(coll[coll.size() - 2], "release");
    // A long hold still ends in a plain click: the repeats neither replace it nor mark it as
    // double.
    EXPECT_EQ(coll.back(), "click d0");
}

} // namespace
