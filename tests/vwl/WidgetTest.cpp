/*
 * Drives widgets directly, or as small trees hung in a test pane, and reads back sizes, flags,
 * parents, timers and focus. State changes on a widget mostly show up first as flags on it or on
 * the pane; updateOnce then carries out the deferred work, so several tests check the request
 * before that call and the outcome after it. Timers advance by hand through executeTimers, which
 * keeps real time out of the results. The size and tree tests need no pane.
 */
#include "vwl/Widget.h"

#include "TestWidgets.h"
#include "vwl/Algorithm.h"
#include "vwl/Pane.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::VWL::TestSupport::caseName;
using Vel::VWL::TestSupport::makePane;
using Vel::VWL::TestSupport::TestWidget;
using Vel::VWL::TestSupport::updateOnce;

namespace
{

// One row of the size table. A zero in `maximum` lifts the limit for that axis alone.
struct tSizeCase
{
    const char* pszName;
    Point minimum;
    Point maximum;
    Point requested;
    Point expected;
};

class WidgetSizeTest : public ::testing::TestWithParam<tSizeCase>
{
};

// The results fit raising to the minimum first and cutting to the maximum last: with minimum 50,
// maximum 30 and request 40, the size goes to 50 and ends at 30.
TEST_P(WidgetSizeTest, ClampsToTheLimits)
{
    const tSizeCase& c = GetParam();
    auto sp = std::make_shared<TestWidget>();
    // Both limits are in place before the size is requested, so setSize alone has to produce the
    // expected value.
    sp->setMinimumSize(c.minimum);
    sp->setMaximumSize(c.maximum);
    sp->setSize(c.requested);
    EXPECT_EQ(sp->getSize(), c.expected);
}

// The per-axis row asks for 40 by 40 with maximum {0, 25}: x has no limit and stays 40, y is cut
// to 25.
INSTANTIATE_TEST_SUITE_P(
    Limits, WidgetSizeTest,
    ::testing::Values(tSizeCase{"BelowMinimum", {18, 18}, {0, 0}, {10, 10}, {18, 18}},
                      tSizeCase{"MaximumWinsOverMinimum", {50, 50}, {30, 30}, {40, 40}, {30, 30}},
                      tSizeCase{"MaximumZeroNoLimit", {0, 0}, {0, 0}, {5000, 7000}, {5000, 7000}},
                      tSizeCase{"MaximumPerAxis", {0, 0}, {0, 25}, {40, 40}, {40, 25}}),
    caseName<tSizeCase>);

TEST(Widget, StyleDefaultSetsTheMinimumSize)
{
    auto sp = std::make_shared<TestWidget>();
    sp->styleDefault("Panel");
    EXPECT_EQ(sp->getSize(), (Point{18, 18}));
    EXPECT_EQ(sp->getStyle(), vel::symbol(std::string("Panel")));
    EXPECT_TRUE(sp->getFlags() & Widget::eFlagStyleChanged);
    // Shows that 18 by 18 is a lasting minimum and not just a starting size: x is raised from 4 to
    // 18, while y keeps its 40.
    sp->setSize({4, 40});
    EXPECT_EQ(sp->getSize(), (Point{18, 40}));
}

TEST(Widget, DefaultFlags)
{
    auto sp = std::make_shared<TestWidget>();
    // The default value contains both masks whole: 0x8303D & 0x3D is 0x3D, and 0x3D & 0xD is 0xD.
    // The hit-test mask adds 0x30, the pair of enabled bits, to the paint mask.
    EXPECT_EQ(sp->getFlags(), 0x8303Du);
    EXPECT_EQ(Widget::kPaintMask, 0xDu);
    EXPECT_EQ(Widget::kHitTestMask, 0x3Du);
}

TEST(Widget, RepeatedAttributeTextMarksNoStyleChange)
{
    auto spRoot = TestWidget::make();
    auto upPane = makePane(spRoot);
    const vel::symbol key(std::string("state"));
    spRoot->setAttribute(key, "ok");
    EXPECT_TRUE(spRoot->getFlags() & Widget::eFlagStyleChanged);
    // The update clears the style flag. Without it the flag from the first write would still be
    // set and the repeated write could not be judged.
    updateOnce(*upPane);
    EXPECT_FALSE(spRoot->getFlags() & Widget::eFlagStyleChanged);

    spRoot->setAttribute(key, "ok");
    EXPECT_FALSE(spRoot->getFlags() & Widget::eFlagStyleChanged);
    // A repeated write must not ask the pane for work either, not just leave the widget's own flag
    // alone.
    EXPECT_EQ(upPane->getFlags(), 0u);
    EXPECT_EQ(spRoot->getAttribute(key), std::optional<std::string>("ok"));

    spRoot->setAttribute(key, "failed");
    EXPECT_TRUE(spRoot->getFlags() & Widget::eFlagStyleChanged);
    EXPECT_FALSE(spRoot->getAttribute(vel::symbol(std::string("other"))).has_value());
}

TEST(WidgetAlgorithm, MarginPropertyNames)
{
    using namespace Algorithm;
    const char* apszInner[] = {"margin", "margin-left", "margin-right", "margin-top",
                               "margin-bottom"};
    const char* apszOuter[] = {"outer-margin", "outer-margin-left", "outer-margin-right",
                               "outer-margin-top", "outer-margin-bottom"};
    // The index is cast to MarginBorder, so the tables fix the enum's numeric order: whole margin,
    // left, right, top, bottom. Reordering the enum breaks this test.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(getMarginPropertyName(eMarginInner, MarginBorder(i)) == apszInner[i]);
        EXPECT_TRUE(getMarginPropertyName(eMarginOuter, MarginBorder(i)) == apszOuter[i]);
    }
}

// Timers -------------------------------------------------------------------------------------

TEST(WidgetTimer, ZeroWithoutEntryChangesNothing)
{
    auto spRoot = TestWidget::make();
    auto upPane = makePane(spRoot);
    spRoot->setTimer(0);
    EXPECT_FALSE(upPane->getTimerTicks(spRoot.get()).has_value());
    // A negative value is treated as zero here too, so it must not create an entry.
    spRoot->setTimer(-3);
    EXPECT_FALSE(upPane->getTimerTicks(spRoot.get()).has_value());
}

// With an entry present, -3 stores 0 instead of removing it. The next executeTimers drops that
// entry without notifying the widget, so iTimers stays 0.
TEST(WidgetTimer, NegativeCountsAsZero)
{
    auto spRoot = TestWidget::make();
    auto upPane = makePane(spRoot);
    spRoot->setTimer(4);
    spRoot->setTimer(-3);
    EXPECT_EQ(upPane->getTimerTicks(spRoot.get()), std::optional<std::int32_t>(0));
    upPane->executeTimers();
    EXPECT_FALSE(upPane->getTimerTicks(spRoot.get()).has_value());
    EXPECT_EQ(spRoot->iTimers, 0);
}

TEST(WidgetTimer, DetachedTimerArmedByTheFirstAlign)
{
    auto spRoot = TestWidget::make();
    auto spChild = TestWidget::make();
    // The widget has no pane yet, so it keeps the 5 ticks itself as a pending timer.
    spChild->setTimer(5);
    EXPECT_EQ(spChild->getPendingTimer(), 5);
    spRoot->insertChildWidget(spChild, "child");
    auto upPane = std::make_unique<TestSupport::TestPane>();
    upPane->setSize({100, 100});
    upPane->setRoot(spRoot, "root");
    // By the time setRoot returns, the ticks have moved from the widget to the pane, and the
    // pending value is back to 0 so that the timer can't be armed twice.
    EXPECT_EQ(upPane->getTimerTicks(spChild.get()), std::optional<std::int32_t>(5));
    EXPECT_EQ(spChild->getPendingTimer(), 0);
    // Four rounds take the count from 5 to 1 without firing; the fifth fires it.
    for (int i = 0; i < 4; ++i)
        upPane->executeTimers();
    EXPECT_EQ(spChild->iTimers, 0);
    upPane->executeTimers();
    EXPECT_EQ(spChild->iTimers, 1);
}

// Tree ---------------------------------------------------------------------------------------

TEST(WidgetTree, InsertMovesAChildFromItsOldParent)
{
    auto spA = TestWidget::make();
    auto spB = TestWidget::make();
    auto spChild = TestWidget::make();
    ASSERT_TRUE(spA->insertChildWidget(spChild, "c"));
    // Inserting into a second parent takes the child out of the first and replaces its id, so no
    // widget is listed under two parents.
    ASSERT_TRUE(spB->insertChildWidget(spChild, "c2"));
    EXPECT_TRUE(spA->getChildren().empty());
    ASSERT_EQ(spB->getChildren().size(), 1u);
    EXPECT_EQ(spChild->getParent(), spB.get());
    EXPECT_TRUE(spChild->getId() == "c2");
}

TEST(WidgetTree, InsertingThePointerTheOldParentHolds)
{
    auto spA = TestWidget::make();
    auto spB = TestWidget::make();
    spA->insertChildWidget(TestWidget::make(), "c");
    // A weak pointer watches the child without owning it. A shared one would keep it alive and
    // hide a release during the move.
    std::weak_ptr<Widget> wpChild = spA->getChildren().front();
    // The argument refers to the old parent's own element, which erasing releases.
    ASSERT_TRUE(spB->insertChildWidget(spA->getChildren().front(), "moved"));
    EXPECT_TRUE(spA->getChildren().empty());
    ASSERT_EQ(spB->getChildren().size(), 1u);
    EXPECT_EQ(spB->getChildren().front(), wpChild.lock());
    EXPECT_EQ(spB->getChildren().front()->getParent(), spB.get());
}

TEST(WidgetTree, RefusesNullSelfAndAncestors)
{
    auto spRoot = TestWidget::make();
    auto spChild = TestWidget::make();
    auto spGrandChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "c");
    spChild->insertChildWidget(spGrandChild, "g");
    EXPECT_FALSE(spChild->insertChildWidget(nullptr, "n"));
    EXPECT_FALSE(spChild->insertChildWidget(spChild, "self"));
    // Accepting an ancestor as a child would close a loop of shared ownership. The grandparent is
    // tried first, then the direct parent; a refusal must leave all links as they were.
    EXPECT_FALSE(spGrandChild->insertChildWidget(spRoot, "cycle"));
    EXPECT_FALSE(spGrandChild->insertChildWidget(spChild, "cycle"));
    EXPECT_EQ(spRoot->getChildren().size(), 1u);
    EXPECT_EQ(spChild->getParent(), spRoot.get());
    EXPECT_EQ(spGrandChild->getParent(), spChild.get());
    EXPECT_EQ(spRoot->getParent(), nullptr);
    EXPECT_TRUE(spGrandChild->getChildren().empty());
}

TEST(WidgetTree, EraseEndAnswersFalse)
{
    auto spRoot = TestWidget::make();
    // With no children, cend equals cbegin, so this covers the empty list as well.
    EXPECT_FALSE(spRoot->eraseChild(spRoot->getChildren().cend()));
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "c");
    EXPECT_TRUE(spRoot->eraseChild(spRoot->getChildren().cbegin()));
    EXPECT_EQ(spChild->getParent(), nullptr);
    // Only the local pointer is left, which proves the parent gave up its reference.
    EXPECT_EQ(spChild.use_count(), 1);
}

// State --------------------------------------------------------------------------------------

TEST(WidgetState, DisabledUnderADisabledParentChangesNothing)
{
    auto spRoot = TestWidget::make();
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    spRoot->setEnabled(false);
    updateOnce(*upPane);
    // The child learns of its parent's state through the update, in a bit separate from its own
    // enabled bit.
    EXPECT_FALSE(spChild->getFlags() & Widget::eFlagAncestorsEnabled);

    // Disabling a child under a disabled parent is ignored, not remembered: its own bit stays set,
    // so enabling the root brings the child back with both bits of 0x30.
    spChild->setEnabled(false);
    EXPECT_TRUE(spChild->getFlags() & Widget::eFlagEnabled);

    spRoot->setEnabled(true);
    updateOnce(*upPane);
    EXPECT_EQ(spChild->getFlags() & 0x30u, 0x30u);
}

TEST(WidgetState, SetActiveAsksForAnAlignWhenOnlyItsOwnBitChanges)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    // The pane must be idle here, or the align flag checked below could be left over from setup.
    ASSERT_EQ(upPane->getFlags(), 0u);
    // Bit 0x4 stays as it was: only the own bit moves.
    spChild->setActive(false);
    EXPECT_EQ(upPane->getFlags() & Pane::eFlagAlign, Pane::eFlagAlign);
    EXPECT_TRUE(spRoot->isAlignWanted());
}

TEST(WidgetState, HiddenChildIsRearrangedAndItsOldRectRepainted)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spFirst = TestWidget::make({20, 20});
    auto spSecond = TestWidget::make({20, 20});
    spRoot->insertChildWidget(spFirst, "first");
    spRoot->insertChildWidget(spSecond, "second");
    // Set before makePane, because the first layout already has to place the second child at y 20,
    // below the first one's height of 20.
    spRoot->fnOnAlign = [&] { spRoot->arrangeChilds(eWidgetAlignmentBottom, 0); };
    auto upPane = makePane(spRoot);
    ASSERT_EQ(spSecond->getPos(), (Point{0, 20}));
    ASSERT_TRUE(spFirst->getFlags() & Widget::eFlagShown);

    spFirst->setActive(false);
    const auto region = updateOnce(*upPane);
    EXPECT_FALSE(spFirst->getFlags() & Widget::eFlagShown);
    EXPECT_EQ(spFirst->collShows.back(), false);
    EXPECT_EQ(spSecond->getPos(), (Point{0, 0}));
    // This rect is where the first child was and also where the second now lands.
    EXPECT_EQ(region.testRect({0, 0, 20, 20}), Vel::GP::Region::eInside);
}

TEST(WidgetState, HiddenFocusHolderHandsTheFocusToItsParent)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spParent = TestWidget::make({50, 50});
    auto spChild = TestWidget::make();
    spRoot->insertChildWidget(spParent, "p");
    spParent->insertChildWidget(spChild, "c");
    // The parent must be focusable to receive the focus when its child is hidden.
    spParent->setFlag(Widget::eFlagCanFocus, true);
    spChild->setFlag(Widget::eFlagCanFocus, true);
    auto upPane = makePane(spRoot);
    spChild->setFocus();
    ASSERT_EQ(upPane->getFocusWidget(), spChild.get());

    spChild->setActive(false);
    updateOnce(*upPane);
    EXPECT_EQ(upPane->getFocusWidget(), spParent.get());
    EXPECT_EQ(upPane->getPreviousFocusWidget(), spChild.get());
    // The focus moved within the pane, so it must not be reported as killed.
    EXPECT_EQ(upPane->iKillFocus, 0);
}

TEST(WidgetState, FocusWithoutFocusableAncestorKillsTheFocus)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spA = TestWidget::make();
    auto spB = TestWidget::make();
    spRoot->insertChildWidget(spA, "a");
    spRoot->insertChildWidget(spB, "b");
    spA->setFlag(Widget::eFlagCanFocus, true);
    auto upPane = makePane(spRoot);
    spA->setFocus();
    EXPECT_EQ(upPane->iKeyFocus, 1);
    // Neither this widget nor the root was given eFlagCanFocus, so the request finds no taker and
    // the first widget still loses the focus.
    spB->setFocus();
    EXPECT_EQ(upPane->iKillFocus, 1);
    EXPECT_EQ(upPane->getFocusWidget(), nullptr);
}

TEST(WidgetState, SetFocusNeedsASharedOwner)
{
    // Built on the stack, the widget has no shared_ptr owner, and shared_from_this throws
    // bad_weak_ptr in that case. Widgets that take focus must be created through a shared pointer.
    TestSupport::TestWidget widget;
    EXPECT_THROW(widget.setFocus(), std::bad_weak_ptr);
}

} // namespace
