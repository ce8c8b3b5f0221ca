/*
 * Checks the state a pane keeps for the widget tree it shows: timer ticks, the invalid region,
 * overlays, and the hover, pressed, focus and input widgets. Most tests change a widget of a small
 * tree, let the pane do one pass with updateOnce or one tick with executeTimers, and then read the
 * pane's state or the counters in the test widgets. The fixture holds shared pointers of its own,
 * so a widget taken out of the tree lives on until the test drops them; tests about freeing
 * widgets have to do that first. The last tests use bare panes without a tree.
 */
#include "vwl/Pane.h"

#include "TestWidgets.h"
#include "vwl/DesignWidget.h"
#include "vwl/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;
using Vel::VWL::TestSupport::caseName;
using Vel::VWL::TestSupport::makePane;
using Vel::VWL::TestSupport::TestPane;
using Vel::VWL::TestSupport::TestWidget;
using Vel::VWL::TestSupport::updateOnce;

namespace
{

/// A root of 100 x 100 with one child, shown in a pane.
struct PaneFixture : ::testing::Test
{
    // Child before pane, so the pane is given a complete tree. Tests that add widgets later mostly
    // call updateOnce before they go on.
    void SetUp() override
    {
        spRoot = TestWidget::make({100, 100});
        spChild = TestWidget::make({20, 20});
        spRoot->insertChildWidget(spChild, "child");
        upPane = makePane(spRoot, {100, 100});
    }

    // These pointers keep both widgets alive after they leave the tree. The pane is declared last
    // and so is destroyed first, while its widgets still exist.
    std::shared_ptr<TestWidget> spRoot;
    std::shared_ptr<TestWidget> spChild;
    std::unique_ptr<TestPane> upPane;
};

// Timers -------------------------------------------------------------------------------------

using PaneTimerTest = PaneFixture;

TEST_F(PaneTimerTest, InactiveTicksAreNotCounted)
{
    // Of the five ticks up to the firing only three count: one before the pause and two after it.
    // The two ticks while the child is inactive neither advance the timer nor reset it.
    spChild->setTimer(3);
    upPane->executeTimers(); // 1
    spChild->setActive(false);
    upPane->executeTimers();
    upPane->executeTimers();
    spChild->setActive(true);
    upPane->executeTimers(); // 2
    EXPECT_EQ(spChild->iTimers, 0);
    upPane->executeTimers(); // 3: the fifth tick
    EXPECT_EQ(spChild->iTimers, 1);
    // A timer fires once. The entry that has run out is removed by the following tick, and the
    // widget is not called again.
    upPane->executeTimers();
    EXPECT_FALSE(upPane->getTimerTicks(spChild.get()).has_value());
    EXPECT_EQ(spChild->iTimers, 1);
}

TEST_F(PaneTimerTest, TimerUnderAHiddenParentWaits)
{
    auto spGrandChild = TestWidget::make();
    spChild->insertChildWidget(spGrandChild, "g");
    updateOnce(*upPane);
    // A count of 1 would fire on the very next tick, so a count of 0 after that tick proves that
    // the inactive parent held it back.
    spGrandChild->setTimer(1);
    spChild->setActive(false);
    updateOnce(*upPane);
    upPane->executeTimers();
    EXPECT_EQ(spGrandChild->iTimers, 0);
    // The tick that was held back is not lost: the timer still has its one tick left and fires as
    // soon as the parent is active again.
    spChild->setActive(true);
    updateOnce(*upPane);
    upPane->executeTimers();
    EXPECT_EQ(spGrandChild->iTimers, 1);
}

TEST_F(PaneTimerTest, OnTimerZeroingAnotherEntryOnlyZeroesIt)
{
    // The map walks by address: the zeroed entry must come before the firing one, else the
    // same walk reaches it after the call and erases it at once.
    auto spOther = TestWidget::make();
    spRoot->insertChildWidget(spOther, "other");
    TestWidget* pFirst = std::min(spChild.get(), spOther.get());
    TestWidget* pLast = std::max(spChild.get(), spOther.get());
    // In the first tick this entry is counted down from 5 to 4, and then the callback of the other
    // widget sets it to 0.
    pFirst->setTimer(5);
    pLast->setTimer(1);
    pLast->fnOnTimer = [&] { pFirst->setTimer(0); };
    upPane->executeTimers();
    EXPECT_EQ(pLast->iTimers, 1);
    // An entry of 0 differs from no entry: the optional holds a value here and is empty only after
    // the next tick has erased it. An entry set to 0 from outside never calls onTimer.
    EXPECT_EQ(upPane->getTimerTicks(pFirst), std::optional<std::int32_t>(0));
    upPane->executeTimers();
    EXPECT_FALSE(upPane->getTimerTicks(pFirst).has_value());
    EXPECT_FALSE(upPane->getTimerTicks(pLast).has_value());
    EXPECT_EQ(pFirst->iTimers, 0);
}

TEST_F(PaneTimerTest, EntriesStayWhileAnOnTimerRuns)
{
    auto spOther = TestWidget::make();
    spRoot->insertChildWidget(spOther, "other");
    spOther->setTimer(1);
    spChild->setTimer(1);
    spRoot->setTimer(0);
    // A nested tick inside onTimer counts but does not erase the zero entries.
    spChild->fnOnTimer = [&] { upPane->executeTimers(); };
    spOther->fnOnTimer = [&] { upPane->executeTimers(); };
    // Puts a zero entry straight into the pane. A nested walk that erased it could pull it from
    // under the outer walk.
    upPane->setTimerTicks(spRoot.get(), 0);
    upPane->executeTimers();
    EXPECT_EQ(spChild->iTimers, 1);
    EXPECT_EQ(spOther->iTimers, 1);
}

// Widgets leaving the pane -------------------------------------------------------------------

struct tLeaveCase
{
    const char* pszName;
    // Has to take the child, and with it the grandchild, out of the pane. It may also reset the
    // fixture's root, so the test body must not use spRoot afterwards.
    std::function<void(PaneFixture&)> fnDetach;
};

// PaneFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PaneForgetsTest : public PaneFixture, public ::testing::WithParamInterface<tLeaveCase>
{
};

TEST_P(PaneForgetsTest, HoverPressedFocusInputAndTimer)
{
    auto spGrandChild = TestWidget::make();
    spChild->insertChildWidget(spGrandChild, "g");
    spGrandChild->setFlag(Widget::eFlagCanFocus | Widget::eFlagCanInput, true);
    updateOnce(*upPane);
    // Spreads the state over two levels: hover, focus and input on the grandchild, pressed on the
    // child. Detaching the child must therefore clear state for its whole subtree.
    upPane->setOver(spGrandChild);
    upPane->setDown(spChild);
    upPane->setInput(spGrandChild);
    ASSERT_EQ(upPane->getFocusWidget(), spGrandChild.get());
    ASSERT_EQ(upPane->getInputWidget(), spGrandChild.get());
    spGrandChild->setTimer(4);
    spChild->setTimer(2);

    // The addresses are kept for comparing and for looking up timer entries. They must not be
    // dereferenced once the widgets are released.
    Widget* pChild = spChild.get();
    Widget* pGrandChild = spGrandChild.get();
    GetParam().fnDetach(*this);

    EXPECT_EQ(upPane->getOverWidget(), nullptr);
    EXPECT_EQ(upPane->getDownWidget(), nullptr);
    EXPECT_NE(upPane->getFocusWidget(), pGrandChild);
    EXPECT_NE(upPane->getFocusWidget(), pChild);
    EXPECT_NE(upPane->getPreviousFocusWidget(), pGrandChild);
    EXPECT_EQ(upPane->getInputWidget(), nullptr);
    // Leaving the pane sets the timer entries to 0 instead of erasing them, so a walk that is
    // under way is not disturbed. The ticks below remove them.
    EXPECT_EQ(upPane->getTimerTicks(pGrandChild), std::optional<std::int32_t>(0));
    EXPECT_EQ(upPane->getTimerTicks(pChild), std::optional<std::int32_t>(0));
    // The freed widgets are not touched again (AddressSanitizer watches this).
    spChild.reset();
    updateOnce(*upPane);
    upPane->executeTimers();
    upPane->executeTimers();
    EXPECT_FALSE(upPane->getTimerTicks(pGrandChild).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Detach, PaneForgetsTest,
    ::testing::Values(tLeaveCase{"Erase", [](PaneFixture& f)
                                 { f.spRoot->eraseChild(f.spRoot->getChildren().cbegin()); }},
                      tLeaveCase{"Clear", [](PaneFixture& f) { f.spRoot->clearChildren(); }},
                      tLeaveCase{"NewRoot",
                                 [](PaneFixture& f)
                                 {
                                     // The pane has to switch roots while the old tree is alive;
                                     // the fixture's pointer to the old root is dropped only
                                     // afterwards.
                                     f.upPane->setRoot(TestWidget::make(), "other");
                                     f.spRoot.reset();
                                 }}),
    caseName<tLeaveCase>);

TEST_F(PaneFixture, ClearingAHoveredPressedChildFreesItCleanly)
{
    upPane->setOver(spChild);
    upPane->setDown(spChild);
    std::weak_ptr<Widget> wpChild = spChild;
    // Leaves the tree as the owner. The weak pointer then shows that being hovered and pressed
    // does not keep the widget alive.
    spChild.reset();
    spRoot->clearChildren();
    EXPECT_TRUE(wpChild.expired());
    // Runs when the hovered and pressed widget is already freed, so it must find both slots empty
    // and not reach for the old address.
    upPane->resetOverAndDown();
    EXPECT_EQ(upPane->getOverWidget(), nullptr);
    EXPECT_EQ(upPane->getDownWidget(), nullptr);
    updateOnce(*upPane);
}

TEST_F(PaneFixture, NewRootReleasesTheOldRootAfterDetaching)
{
    std::weak_ptr<Widget> wpRoot = spRoot;
    Widget* pOld = spRoot.get();
    // With the test's pointer gone the pane alone keeps the old root, so setRoot has to release it
    // for the weak pointer to expire.
    spRoot.reset();
    auto spNew = TestWidget::make();
    upPane->setRoot(spNew, "new");
    EXPECT_TRUE(wpRoot.expired());
    EXPECT_EQ(upPane->getRoot(), spNew);
    // The old address is only compared, never followed.
    EXPECT_NE(upPane->getRoot().get(), pOld);
    EXPECT_TRUE(spNew->getId() == "new");
    // The new root was made without a size and takes that of the pane.
    EXPECT_EQ(spNew->getSize(), (Point{100, 100}));
}

// Old and new root are the same object here. Detaching the old root after attaching the new one
// would leave the tree without a pane, which the last two checks would show.
TEST_F(PaneFixture, SameRootAgainStaysHosted)
{
    upPane->setRoot(spRoot, "again");
    EXPECT_EQ(upPane->getRoot(), spRoot);
    EXPECT_EQ(spRoot->getPane(), upPane.get());
    EXPECT_EQ(spChild->getPane(), upPane.get());
}

// The widgets outlive the pane through the fixture's pointers, so the pane has to clear its
// address in the whole tree; otherwise getPane would return a dangling pointer.
TEST_F(PaneFixture, DestroyedPaneLeavesTheTreeDetached)
{
    upPane.reset();
    EXPECT_EQ(spRoot->getPane(), nullptr);
    EXPECT_EQ(spChild->getPane(), nullptr);
}

// Invalid regions ----------------------------------------------------------------------------

struct tInvalidCase
{
    const char* pszName;
    // What the root's getInvalidRegion answers when the pane collects the region; the table below
    // shows the effect of each value.
    std::uint32_t uAnswer;
    // True makes the root itself invalid. False only raises the pane's flag, so the update runs
    // while the root has no invalid aspects.
    bool bAspects;
    /// Region::testRect of the collected region with the root's rectangle, the child's
    /// rectangle, the part the root's getInvalidRegion names and the root's own invalid region.
    int iRootTest;
    int iChildTest;
    int iPartTest;
    int iOwnTest;
};

class PaneInvalidRegionTest : public PaneFixture, public ::testing::WithParamInterface<tInvalidCase>
{
};

TEST_P(PaneInvalidRegionTest, RootAnswerDecides)
{
    const tInvalidCase& c = GetParam();
    // The child, the named part and the root's own region do not overlap, so each check below
    // points to one source. The first update uses up what the move left behind, before the values
    // under test are set.
    spChild->setPos({60, 60});
    updateOnce(*upPane);
    spRoot->uInvalidAnswer = c.uAnswer;
    spRoot->invalidPart = {5, 5, 15, 15};
    // The root's own invalid region, as an old rectangle of a moved free child leaves it.
    spRoot->getInvalidRegionStore().addFast({30, 0, 40, 10});
    if (c.bAspects)
        spRoot->setInvalid();
    else
        upPane->raiseFlags(Pane::eFlagInvalid);
    spChild->setInvalid();

    const Region region = updateOnce(*upPane);
    EXPECT_EQ(region.testRect({0, 0, 100, 100}), c.iRootTest);
    EXPECT_EQ(region.testRect({60, 60, 80, 80}), c.iChildTest);
    EXPECT_EQ(region.testRect({5, 5, 15, 15}), c.iPartTest);
    EXPECT_EQ(region.testRect({30, 0, 40, 10}), c.iOwnTest);
    // The pending state is cleared whatever the answer was, even where the root's own region did
    // not go into the result. Nothing is left over for the next update.
    EXPECT_EQ(spChild->getInvalidAspects(), 0u);
    EXPECT_EQ(spRoot->getInvalidAspects(), 0u);
    EXPECT_TRUE(spRoot->getInvalidRegionStore().isEmpty());
}

constexpr int kIn = Region::eInside;
constexpr int kOut = Region::eOutside;
constexpr int kPart = Region::ePartly;

// Answer 0 with aspects and answer 1 give the whole root, which covers all the other rectangles.
// Answer 0 without aspects gives only the own region (30, 0, 40, 10), answer 2 only the named part
// (5, 5, 15, 15), and answer 3 neither. In those three rows the child is inside because it is
// collected by itself, and the root is covered only partly.
INSTANTIATE_TEST_SUITE_P(
    Answers, PaneInvalidRegionTest,
    ::testing::Values(tInvalidCase{"ZeroWithAspectsWholeWidget", 0, true, kIn, kIn, kIn, kIn},
                      tInvalidCase{"ZeroWithoutAspectsOwnRegion", 0, false, kPart, kIn, kOut, kIn},
                      tInvalidCase{"OneWholeWidget", 1, false, kIn, kIn, kIn, kIn},
                      tInvalidCase{"TwoItsRegion", 2, true, kPart, kIn, kIn, kOut},
                      tInvalidCase{"ThreeNothingOfItsOwn", 3, true, kPart, kIn, kOut, kOut}),
    caseName<tInvalidCase>);

TEST(PaneInvalidRegion, WholeWidgetAnswerSkipsTheChildren)
{
    for (const std::uint32_t uAnswer : {0u, 1u})
    {
        // The child lies outside its 40 x 40 root but inside the pane, so only collecting it
        // puts its rectangle into the region.
        auto spRoot = TestWidget::make({100, 100});
        // Keeps the root at 40 x 40 although the pane is 100 x 100, which leaves the child at (60,
        // 60) outside it.
        spRoot->setMaximumSize({40, 40});
        auto spChild = TestWidget::make({20, 20});
        spChild->setPos({60, 60});
        spRoot->insertChildWidget(spChild, "c");
        auto upPane = makePane(spRoot, {100, 100});
        spRoot->uInvalidAnswer = uAnswer;
        upPane->raiseFlags(Pane::eFlagInvalid);
        spChild->setInvalid();
        const Region region = updateOnce(*upPane);
        // With answer 1 the root counts as a whole and the child is not collected, so its
        // rectangle stays out. With answer 0 the child is collected. The streamed value names the
        // pass that failed.
        EXPECT_EQ(region.testRect({60, 60, 80, 80}), uAnswer == 1 ? kOut : kIn) << uAnswer;
        // A skipped child is still marked as done, or it would stay invalid for the next update.
        EXPECT_EQ(spChild->getInvalidAspects(), 0u);
    }
}

TEST_F(PaneFixture, NothingRequestedCollectsNothing)
{
    EXPECT_TRUE(updateOnce(*upPane).isEmpty());
    // The count is taken between two updates without a request: the second must not align the
    // children again, besides returning an empty region.
    const int iAligns = spRoot->iChildsAligned;
    EXPECT_TRUE(updateOnce(*upPane).isEmpty());
    EXPECT_EQ(spRoot->iChildsAligned, iAligns);
}

TEST_F(PaneFixture, RegionIsBoundedByThePaneArea)
{
    spChild->setNoAlign(true);
    // A child of 20 x 20 at (90, 90) reaches to 110 and sticks out of the pane by 10 on both axes,
    // so its rectangle has to be cut at 100.
    spChild->setPos({90, 90});
    const Region region = updateOnce(*upPane);
    EXPECT_TRUE(Rect({0, 0, 100, 100}).contains(region.getBounds()));
}

// Overlays -----------------------------------------------------------------------------------

TEST_F(PaneFixture, OverlaySignalOncePerEdge)
{
    std::vector<bool> collSignals;
    // Declared after the vector it writes to, so it disconnects before the vector is destroyed.
    boost::signals2::scoped_connection connection =
        upPane->overlaySignal().connect([&](bool b) { collSignals.push_back(b); });
    auto spSecond = TestWidget::make();
    spRoot->insertChildWidget(spSecond, "second");
    // Only the step from no overlay to one signals true. The repeated, the second and the null
    // widget add no signal, and two overlays remain. Removing the child, even twice, leaves one,
    // so false comes only with the removal of the second.
    upPane->addOverlayWidget(spChild);
    upPane->addOverlayWidget(spChild);
    upPane->addOverlayWidget(spSecond);
    upPane->addOverlayWidget(nullptr);
    EXPECT_EQ(upPane->getOverlays().size(), 2u);
    upPane->removeOverlayWidget(*spChild);
    upPane->removeOverlayWidget(*spChild);
    EXPECT_EQ(collSignals, std::vector<bool>{true});
    upPane->removeOverlayWidget(*spSecond);
    EXPECT_EQ(collSignals, (std::vector<bool>{true, false}));
}

TEST_F(PaneFixture, ResizingErasesTheOverlaysFromTheTree)
{
    upPane->addOverlayWidget(spChild);
    // A new size does more than empty the overlay list: the overlay also leaves the root's
    // children. The root and the overlay area then take the new size.
    upPane->setSize({120, 80});
    EXPECT_TRUE(upPane->getOverlays().empty());
    EXPECT_TRUE(spRoot->getChildren().empty());
    EXPECT_EQ(spRoot->getSize(), (Point{120, 80}));
    EXPECT_EQ(upPane->getOverlayArea(), (Rect{0, 0, 120, 80}));
}

TEST_F(PaneFixture, InvalidateOverlayAreaInvalidatesTheRoot)
{
    // Uses up anything still pending, so the aspects seen below come from the call alone. No
    // overlay is needed for it to take effect.
    updateOnce(*upPane);
    upPane->invalidateOverlayArea();
    EXPECT_EQ(spRoot->getInvalidAspects(), Widget::s_uDefaultInvalidAspects);
    EXPECT_FALSE(updateOnce(*upPane).isEmpty());
}

// Interaction state --------------------------------------------------------------------------

TEST_F(PaneFixture, InputNeedsAnEnabledInputWidget)
{
    spRoot->setFlag(Widget::eFlagCanInput, true);
    // The child has no input flag, so the search goes up to the root, which has it.
    upPane->setInput(spChild);
    EXPECT_EQ(upPane->getInputWidget(), spRoot.get());
    EXPECT_EQ(upPane->collModal, std::vector<bool>{true});
    EXPECT_EQ(spRoot->iInputs, 1);
    // The root already has input, so it is not notified again and the counter stays at 1.
    upPane->setInput(spRoot);
    EXPECT_EQ(spRoot->iInputs, 1);
    upPane->setInput(nullptr);
    EXPECT_EQ(upPane->getInputWidget(), nullptr);
    // The counter covers both directions: one call for gaining input and one for losing it.
    EXPECT_EQ(spRoot->iInputs, 2);
    // The flag alone is not enough. With the root disabled the same request finds nobody, and
    // input stays empty.
    spRoot->setEnabled(false);
    upPane->setInput(spChild);
    EXPECT_EQ(upPane->getInputWidget(), nullptr);
}

TEST_F(PaneFixture, HoverChangeInvalidatesWidgetsThatCanBeOver)
{
    // Clears the pending aspects before the hover changes, so that the later check does not see
    // leftovers.
    updateOnce(*upPane);
    spChild->setCanOver(true);
    upPane->setOver(spChild);
    EXPECT_TRUE(spChild->isOver());
    EXPECT_NE(spChild->getInvalidAspects(), 0u);
    updateOnce(*upPane);
    // Taking away the ability to be hovered also ends a hover that is under way; no mouse event is
    // needed.
    spChild->setCanOver(false);
    EXPECT_EQ(upPane->getOverWidget(), nullptr);
}

TEST_F(PaneFixture, KeysGoDownTheInputChainThenTheFocusChain)
{
    auto spGrandChild = TestWidget::make();
    spChild->insertChildWidget(spGrandChild, "g");
    spGrandChild->setFlag(Widget::eFlagCanInput, true);
    spChild->setFlag(Widget::eFlagCanInput, true);
    spRoot->setFlag(Widget::eFlagCanFocus, true);
    updateOnce(*upPane);
    // Gives input to the grandchild. Focus goes to the root, the only widget here with the focus
    // flag, so the two chains start at different widgets.
    upPane->setInput(spGrandChild);
    ASSERT_EQ(upPane->getFocusWidget(), spRoot.get());

    Vel::UIA::KeyEventData key;
    // Nobody takes the key, so it passes the grandchild and the child through input and then the
    // root through focus, once each, and counts as not handled.
    EXPECT_FALSE(upPane->onEvent(1100, &key));
    EXPECT_EQ(spGrandChild->iKeys, 1);
    EXPECT_EQ(spChild->iKeys, 1);
    EXPECT_EQ(spRoot->iKeys, 1);

    // The child now takes the key, which ends the walk: the focus chain is not started, so the
    // root stays at one key.
    spChild->bTakesKeys = true;
    EXPECT_TRUE(upPane->onEvent(1101, &key));
    EXPECT_EQ(spChild->iKeys, 2);
    EXPECT_EQ(spRoot->iKeys, 1);
}

TEST(Pane, CommonTimeIntervals)
{
    // Neither root nor window is set, so these are the values of a freshly made pane. The enum
    // values 0 to 4 index the expected list; value 3, for example, gives 10.
    Pane pane;
    const std::int32_t aiExpected[] = {5, 1, 5, 10, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pane.getCommonTimeInterval(Pane::eCommonTimeIntervals(i)), aiExpected[i]);
    EXPECT_EQ(pane.getBackingScaleFactor(), 1.0f);
    EXPECT_EQ(pane.getWindow(), nullptr);
}

TEST(DesignWidget, RegistersLivePanesInOrder)
{
    // The list is shared by the whole program and may already hold other panes, so the checks
    // count from its present size.
    const auto uBefore = DesignWidget::s_ActivePanes.size();
    auto upFirst = std::make_unique<Pane>();
    auto upSecond = std::make_unique<Pane>();
    ASSERT_EQ(DesignWidget::s_ActivePanes.size(), uBefore + 2);
    EXPECT_EQ(DesignWidget::s_ActivePanes[uBefore], upFirst.get());
    EXPECT_EQ(DesignWidget::s_ActivePanes[uBefore + 1], upSecond.get());
    // This pane registers itself too, which makes three new entries. Reporting a null pane
    // afterwards must remove none of them.
    Pane unknown;
    DesignWidget::paneDestroyed(nullptr);
    EXPECT_EQ(DesignWidget::s_ActivePanes.size(), uBefore + 3);
    // Destroying a pane removes its own entry only. The second pane is still listed exactly once,
    // and together with the local one two new entries remain.
    upFirst.reset();
    EXPECT_EQ(std::count(DesignWidget::s_ActivePanes.begin(), DesignWidget::s_ActivePanes.end(),
                         upSecond.get()),
              1);
    EXPECT_EQ(DesignWidget::s_ActivePanes.size(), uBefore + 2);
}

} // namespace
