/*
 * Feeds mouse and drag events by hand into a drag source and a drop target and checks what they
 * answer. On the source side a press arms a widget if its start test agrees, and a later move
 * turns the armed state into a drag. On the target side a request picks a handler, and the drop
 * and leave events that follow go to that one. The last test starts a drag through the manager,
 * with a fake platform below it, to reach the handlers for drags inside the process.
 */
#include "vwl/DragDropSource.h"

#include "TestWidgets.h"
#include "WindowTestSupport.h"
#include "fake/FakeClipBoardPlatform.h"
#include "ui-framework/DragDropData.h"
#include "ui-framework/DragDropManager.h"
#include "ui-framework/WindowingDragDropDelegate.h"
#include "vwl/DragDropEventTarget.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vel::VWL;
using Vel::UIA::MouseButtonEventData;
using Vel::UIA::MouseEventData;
using Vel::VWL::TestSupport::caseName;

namespace
{

struct tMoveCase
{
    const char* pszName;
    std::int32_t iDx;
    // The answer to the move: 1 while the press is still waiting, 2 once the drag has started.
    int iExpected;
};

class DragStartTest : public ::testing::TestWithParam<tMoveCase>
{
};

// The press at x = 10 arms the source, so only the distance decides. A move to 12 covers two
// pixels and answers 1, while one to 13 covers three, answers 2 and runs the start callback.
TEST_P(DragStartTest, MoveFromThePressSpot)
{
    DragDropSource source;
    source.setCanDragStartTest([](const Vel::GP::Point&) { return true; });
    bool bStarted = false;
    source.setDragStartCallback([&](MouseEventData*) { bStarted = true; });
    MouseButtonEventData press;
    press.position = {10, 10};
    ASSERT_EQ(source.handleDragDropSourceMouse(100002, &press, nullptr), 1);
    MouseEventData move;
    move.position = {10 + GetParam().iDx, 10};
    EXPECT_EQ(source.handleDragDropSourceMouse(100026, &move, nullptr), GetParam().iExpected);
    EXPECT_EQ(bStarted, GetParam().iExpected == 2);
}

INSTANTIATE_TEST_SUITE_P(Distances, DragStartTest,
                         ::testing::Values(tMoveCase{"TwoPixelsStays", 2, 1},
                                           tMoveCase{"ThreePixelsStarts", 3, 2}),
                         caseName<tMoveCase>);

// Without a start test the press is not taken: the answer is 0 instead of 1.
TEST(DragDropSource, WithoutATestNothingArms)
{
    DragDropSource source;
    MouseButtonEventData press;
    EXPECT_EQ(source.handleDragDropSourceMouse(100002, &press, nullptr), 0);
    EXPECT_FALSE(source.isArmed());
}

TEST(DragDropSource, ReleaseDisarms)
{
    DragDropSource source;
    source.setCanDragStartTest([](const Vel::GP::Point&) { return true; });
    MouseButtonEventData press;
    source.handleDragDropSourceMouse(100002, &press, nullptr);
    ASSERT_TRUE(source.isArmed());
    MouseButtonEventData release;
    // The press above left the state at its default, so the release has to set it.
    release.eState = Vel::UIA::eMouseButtonReleased;
    EXPECT_EQ(source.handleDragDropSourceMouse(100008, &release, nullptr), 0);
    EXPECT_FALSE(source.isArmed());
}

TEST(DragDropSource, StartedDragResetsThePanesHoverAndPressed)
{
    auto spRoot = TestSupport::TestWidget::make({50, 50});
    auto upPane = TestSupport::makePane(spRoot);
    // Both are set beforehand, so that finding null after the move proves the started drag cleared
    // them.
    upPane->setOver(spRoot);
    upPane->setDown(spRoot);
    spRoot->setCanDragStartTest([](const Vel::GP::Point&) { return true; });
    MouseButtonEventData press;
    spRoot->handleDragDropSourceMouse(100002, &press, upPane.get());
    MouseEventData move;
    move.position = {30, 0};
    EXPECT_EQ(spRoot->handleDragDropSourceMouse(100026, &move, upPane.get()), 2);
    EXPECT_EQ(upPane->getOverWidget(), nullptr);
    EXPECT_EQ(upPane->getDownWidget(), nullptr);
}

TEST(DragDropEventTarget, FirstAgreeingHandlerTakesTheDrag)
{
    DragDropEventTarget target;
    Vel::UIA::DragDropRequestEventData request;
    // With no handler added yet the request is refused.
    EXPECT_FALSE(target.onEvent(1300, &request));
    int iLeaves = 0;
    int iDrops = 0;
    // This handler refuses the request, so its null drop and leave functions are not needed.
    target.addDropHandler({[](auto&) { return false; }, nullptr, nullptr});
    target.addDropHandler(
        {[](auto&) { return true; }, [&](auto&) { return ++iDrops > 0; }, [&] { ++iLeaves; }});
    EXPECT_TRUE(target.onEvent(1300, &request));
    Vel::UIA::DragDropReceiveEventData drop;
    EXPECT_TRUE(target.onEvent(1301, &drop));
    EXPECT_TRUE(target.onEvent(1303, nullptr));
    EXPECT_EQ(iDrops, 1);
    EXPECT_EQ(iLeaves, 1);
    // The leave event let go of the chosen handler, so a further drop is refused until a new
    // request picks one.
    EXPECT_FALSE(target.onEvent(1301, &drop));
}

TEST(DragDropEventTarget, InProcessHandlersTakeTheRunningDragsDataOfTheirFormat)
{
    using namespace Vel::UIA;
    // The delegate is global state and is taken away again at the end of the test.
    setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    Vel::UIA::Test::RecordingWindow window;
    window.create({});
    auto spData = std::make_shared<DragDropData>(42);
    DragDropManager::DoDragAsync(spData, DragDropSupport::eDropEffectCopy, &window, nullptr,
                                 nullptr);
    DragDropRequestEventData request;
    // The request has to carry the platform data of the drag just started, because the target
    // matches it with the running drag.
    request.pDragData = Fake::DragPlatform::latest().upData.get();

    DragDropEventTarget target;
    const DragDropData* pSeen = nullptr;
    // The handler wants format 41 and the data was made with 42, so it is passed over although its
    // function would agree.
    target.addInternalDropHandler(
        {{nullptr, nullptr, nullptr}, 41, [&](auto&, const auto&) { return true; }});
    EXPECT_FALSE(target.onEvent(1300, &request)) << "another format";
    target.addInternalDropHandler({{nullptr, nullptr, nullptr},
                                   42,
                                   [&](auto&, const auto& data)
                                   {
                                       pSeen = &data;
                                       return true;
                                   }});
    EXPECT_TRUE(target.onEvent(1300, &request));
    // The handler gets the very object the drag was started with.
    EXPECT_EQ(pSeen, spData.get());

    // The request still points to the same platform data. Only the end of the drag makes the
    // target refuse it, and without calling the handler.
    DragDropManager::setDragInProgress(false);
    pSeen = nullptr;
    EXPECT_FALSE(target.onEvent(1300, &request)) << "the drag is over";
    EXPECT_EQ(pSeen, nullptr);
    setDragDropDelegate(nullptr);
}

} // namespace
