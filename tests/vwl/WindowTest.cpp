// The widget window over the fake platform window: subscription, ticks, paint requests.
#include "vwl/Window.h"

#include "TestWidgets.h"
#include "WidgetWindowFixture.h"
#include "ui-framework/DeviceContext.h"
#include "ui-framework/Picture.h"
#include "vwl/PaintContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::UIA::EventData;
using Vel::UIA::Picture;
using Vel::VWL::TestSupport::caseName;
using Vel::VWL::TestSupport::TestWidget;
using Vel::VWL::TestSupport::WindowFixture;

namespace
{

using Log = std::vector<std::string>;

/// Fills itself; logs its timers, aligns and paints, each with a stamp of the moment.
class TickWidget : public TestWidget
{
public:
    TickWidget(std::string strName, Log& rLog, std::function<std::string()> fnStamp)
        : m_strName(std::move(strName))
        , m_rLog(rLog)
        , m_fnStamp(std::move(fnStamp))
    {
    }

    // Asks for a layout from inside the timer, so a tick that fires the timer also has an align to
    // run. The order test depends on this: its "child align" entry exists only because the timer
    // put in the request.
    void onTimer() override
    {
        TestWidget::onTimer();
        m_rLog.push_back(m_strName + " timer" + m_fnStamp());
        setAlign();
    }
    void onAlign() override
    {
        TestWidget::onAlign();
        m_rLog.push_back(m_strName + " align" + m_fnStamp());
    }
    // Fills the widget's whole rectangle in its own coordinates, with (0, 0) as its corner
    // wherever it sits in the window. The count goes up with each call, so a test can compare it
    // before and after a tick.
    void onPaint(PaintContext& context) override
    {
        ++iPaints;
        m_rLog.push_back(m_strName + " paint" + m_fnStamp());
        context.drawFillRect({0, 0, getSize().x, getSize().y}, 0xFFC0C0C0, 0);
    }

    int iPaints = 0;

private:
    std::string m_strName;
    // Shared by reference, so entries of several widgets land in one list and their order across
    // widgets can be compared.
    Log& m_rLog;
    std::function<std::string()> m_fnStamp;
};

/// Counts the pictures it is asked to put on the screen.
class RecordingDeviceContext : public Vel::UIA::DeviceContext
{
public:
    // Keeps addresses, not pictures: the test asks whether the very back buffer of the canvas was
    // handed over.
    void updateFromPicture(const Picture& picture, bool) override
    {
        collPictures.push_back(&picture);
    }
    float getBackingScaleFactor() const override { return 1.0f; }

    std::vector<const Picture*> collPictures;
};

class WindowTest : public WindowFixture
{
protected:
    /// A root with one child at (10, 10), 20 x 20; the window made and shown.
    void SetUp() override
    {
        // The tree is complete before the window is made, so creation already lays out and paints
        // both widgets. The child covers 10 to 30 on both axes.
        m_spRoot = makeWidget("root");
        m_spChild = makeWidget("child");
        m_spChild->setSize({20, 20});
        m_spChild->setPos({10, 10});
        m_spRoot->insertChildWidget(m_spChild, "child");
        createWindow(m_spRoot);
    }

    // Widgets made before the window exists can still be stamped: `callsOf` returns an empty list
    // while there is no platform window, which gives "@0".
    std::shared_ptr<TickWidget> makeWidget(const std::string& strName)
    {
        // The stamp: how many invalidations the native window has seen by now.
        return std::make_shared<TickWidget>(
            strName, m_log, [this] { return "@" + std::to_string(callsOf("invalidate").size()); });
    }
    /// Ticks until a tick changes nothing, at most 5; then forgets the log and the calls.
    void settle()
    {
        // Calls are cleared at the start of each round, so the check below sees this tick's
        // invalidations alone. A failed assertion here leaves only `settle`, not the test that
        // called it.
        for (int i = 0; i < 5; ++i)
        {
            impl().clearCalls();
            const int iPaints = m_spRoot->iPaints + m_spChild->iPaints;
            ASSERT_TRUE(tick());
            // Both halves are needed: a tick counts as quiet only if it neither invalidated the
            // native window nor painted a widget.
            if (callsOf("invalidate").empty() && iPaints == m_spRoot->iPaints + m_spChild->iPaints)
                break;
        }
        m_log.clear();
        impl().clearCalls();
    }

    Log m_log;
    std::shared_ptr<TickWidget> m_spRoot;
    std::shared_ptr<TickWidget> m_spChild;
};

TEST_F(WindowTest, CreationSubscribesSizesAtTheWindowScaleAndPaintsTheTree)
{
    EXPECT_NE(m_upWindow->getTimer(), nullptr);
    EXPECT_EQ(m_upWindow->WindowingPane::getSize(), (Point{200, 100}));
    // The fake window's backing scale factor is 2.
    EXPECT_EQ(m_upWindow->getCanvas()->getBackingScaleFactor(), 2.0f);
    // The pane is measured in points and the picture in pixels: 200 x 100 at scale 2 gives 400 x
    // 200.
    EXPECT_EQ(m_upWindow->getCanvas()->getPicture().getWidth(), 400);
    EXPECT_EQ(m_upWindow->getCanvas()->getPicture().getHeight(), 200);
    // At least one paint, as the number of paints during creation and showing is not part of the
    // rule.
    EXPECT_GE(m_spRoot->iPaints, 1);
    EXPECT_GE(m_spChild->iPaints, 1);
}

TEST_F(WindowTest, IdleTickInvalidatesAndPaintsNothing)
{
    settle();
    const std::size_t uTicks = m_upWindow->countOf(Vel::UIA::eEventTimer);
    ASSERT_TRUE(tick());
    EXPECT_EQ(m_upWindow->countOf(Vel::UIA::eEventTimer), uTicks + 1);
    EXPECT_TRUE(callsOf("invalidate").empty());
    // The message is evaluated only when the check fails, that is when the log has an entry, so
    // `front()` is not called on an empty log.
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(WindowTest, TickRunsTimersThenLayoutThenInvalidatesThenPaints)
{
    settle();
    m_spChild->setTimer(1);
    ASSERT_TRUE(tick());
    // Timer and layout before the native window is invalidated, the paint after it: the
    // child's rectangle, over the root.
    EXPECT_EQ(m_log, (Log{"child timer@0", "child align@0", "root paint@1", "child paint@1"}));
    // The child's 20 x 20 at (10, 10) becomes the edges 10 10 30 30: points of the window, not
    // pixels at scale 2.
    EXPECT_EQ(callsOf("invalidate"), (std::vector<std::string>{"invalidateRect 0x0 10 10 30 30"}));
}

struct tPaintCase
{
    const char* pszName;
    bool bOffscreen;
    std::size_t uCopies;
};

class WindowPaintTest : public WindowTest, public ::testing::WithParamInterface<tPaintCase>
{
};

TEST_P(WindowPaintTest, PaintRequestCopiesTheBackBufferUnlessOffscreenAndIsHandled)
{
    m_upWindow->setUseOffscreenPicture(GetParam().bOffscreen);
    RecordingDeviceContext context;
    Vel::UIA::PaintEventData paint;
    paint.pDeviceContext = &context;
    // The answer is true in both cases: an offscreen window still handles the request, it just
    // copies nothing to the context.
    EXPECT_TRUE(m_upWindow->sendEvent(Vel::UIA::eEventWindowPaint, &paint));
    ASSERT_EQ(context.collPictures.size(), GetParam().uCopies);
    for (const Picture* pPicture : context.collPictures)
        EXPECT_EQ(pPicture, &m_upWindow->getCanvas()->getPicture());
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPaintTest,
                         ::testing::Values(tPaintCase{"OnScreen", false, 1},
                                           tPaintCase{"Offscreen", true, 0}),
                         caseName<tPaintCase>);

TEST_F(WindowTest, OffscreenWindowGetsTheBackBufferAfterATickThatPainted)
{
    settle();
    m_upWindow->setUseOffscreenPicture(true);
    // Gives the next tick something to paint. After `settle` an untouched tree would paint
    // nothing, so this tick's single hand-over comes from the child.
    m_spChild->setInvalid();
    ASSERT_TRUE(tick());
    EXPECT_EQ(callsOf("updateOffscreenPicture").size(), 1u);
}

TEST_F(WindowTest, AfterClosingNoTickArrivesAndTheHandleIsNull)
{
    // Fetched while the window is still subscribed, so the same record can be read before and
    // after closing.
    const auto pRecord = Vel::UIA::Fake::EventTimerBridge::of(m_manager)->getRecord();
    ASSERT_TRUE(pRecord->bInstalled);
    EventData closing;
    m_upWindow->sendEvent(Vel::UIA::eEventWindowClosing, &closing);
    EXPECT_EQ(m_upWindow->getTimer(), nullptr);
    EXPECT_FALSE(pRecord->bInstalled);
    const std::size_t uTicks = m_upWindow->countOf(Vel::UIA::eEventTimer);
    // Arms the child so that a tick still reaching the tree would show in `iTimers`, not just in
    // the window's event count.
    m_spChild->setTimer(1);
    tick();
    EXPECT_EQ(m_upWindow->countOf(Vel::UIA::eEventTimer), uTicks);
    EXPECT_EQ(m_spChild->iTimers, 0);
}

TEST_F(WindowTest, SecondCreationKeepsOneSubscription)
{
    settle();
    EventData created;
    // The window was already created in `SetUp`, so this is its second such event. With two
    // subscriptions one tick would add 2 to the count instead of 1.
    m_upWindow->sendEvent(Vel::UIA::eEventWindowCreated, &created);
    const std::size_t uTicks = m_upWindow->countOf(Vel::UIA::eEventTimer);
    ASSERT_TRUE(tick());
    EXPECT_EQ(m_upWindow->countOf(Vel::UIA::eEventTimer), uTicks + 1);
}

TEST_F(WindowTest, ScaleChangeRescalesTheBackBufferAndRepaintsTheTree)
{
    settle();
    Vel::UIA::ScaleEventData scale;
    scale.fScale = 1.0f;
    EXPECT_TRUE(m_upWindow->sendEvent(Vel::UIA::eEventWindowScaleChanged, &scale));
    EXPECT_EQ(m_upWindow->getCanvas()->getBackingScaleFactor(), 1.0f);
    // No tick is run: the repaint happens inside the event itself. The stamps are @0 because
    // `settle` cleared the calls and nothing was invalidated before the paint.
    EXPECT_EQ(m_log, (Log{"root paint@0", "child paint@0"}));
}

TEST_F(WindowTest, DestroyingTheWindowEndsItsSubscription)
{
    const auto pRecord = Vel::UIA::Fake::EventTimerBridge::of(m_manager)->getRecord();
    // From here on `impl()` and `callsOf` must not be used, as both go through the window. `tick`
    // still works because it goes through the manager.
    m_upWindow.reset();
    EXPECT_FALSE(pRecord->bInstalled);
    EXPECT_FALSE(tick());
}

class EmptyWindowTest : public WindowFixture
{
};

// A width of 0 leaves nothing to paint on, yet the tick still reaches the tree: the timer runs
// once and the paint count stays 0.
TEST_F(EmptyWindowTest, WindowWithoutAreaSkipsPainting)
{
    Log log;
    auto spRoot = std::make_shared<TickWidget>("root", log, [] { return std::string(); });
    createWindow(spRoot, {0, 100});
    spRoot->setTimer(1);
    ASSERT_TRUE(tick());
    EXPECT_EQ(spRoot->iTimers, 1);
    EXPECT_EQ(spRoot->iPaints, 0);
}

} // namespace
