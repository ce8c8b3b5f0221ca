/*
 * Checks how widgets place their children and how a pane turns positions, sizes and margins into
 * clips, update regions and opaque regions. The arranging tests call the parent directly, with no
 * pane. Most of the others build a small tree, let `makePane` lay it out once, change something
 * and run `updateOnce`, because a changed position reaches the clips only in such a pass.
 * Rectangles are written as left, top, right, bottom, and margins follow the same order.
 */
#include "vwl/Widget.h"

#include "TestWidgets.h"
#include "vwl/Pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;
using Vel::VWL::TestSupport::caseName;
using Vel::VWL::TestSupport::makePane;
using Vel::VWL::TestSupport::TestWidget;
using Vel::VWL::TestSupport::updateOnce;

namespace
{

struct tArrangeCase
{
    const char* pszName;
    // The raw alignment bits, cast in the test, so that a row can also hold a combination: 17 is
    // 16 and 1 together, which arranges nothing.
    std::uint32_t uDirection;
    std::int32_t iSpacing;
    Point parentSize;
    Margin parentMargin;
    Margin childOuter;
    std::vector<Point> collChildSizes;
    // Positions leave out the parent's near margin. In the left-to-right row the first child sits
    // at its left outer margin, x = 5, and the second at 5 + 10 + 7 + 2 + 5 = 29: first position,
    // width, right outer margin, spacing, left outer margin.
    std::vector<Point> collExpectedPos;
    /// The size every child has afterwards (its cross size set by the layout).
    std::vector<Point> collExpectedSize;
};

class ArrangeChildsTest : public ::testing::TestWithParam<tArrangeCase>
{
};

// Gives every child the same outer margin, arranges once and compares position and size in order
// of insertion. The three lists of a row need equal lengths, as one index runs through them all.
TEST_P(ArrangeChildsTest, PlacesTheTakingPartChildren)
{
    const tArrangeCase& c = GetParam();
    auto spParent = TestWidget::make(c.parentSize);
    spParent->setMargin(c.parentMargin);
    std::vector<std::shared_ptr<TestWidget>> collChildren;
    for (const Point& size : c.collChildSizes)
    {
        auto sp = TestWidget::make(size);
        sp->setOuterMargin(c.childOuter);
        // A place that no arranged row expects. A direction that arranges nothing has to leave it,
        // which (0, 0) could not show.
        sp->setPos({-7, -7});
        spParent->insertChildWidget(sp, "c");
        collChildren.push_back(sp);
    }
    spParent->arrangeChilds(eWidgetAlignment(c.uDirection), c.iSpacing);
    for (std::size_t i = 0; i < collChildren.size(); ++i)
    {
        EXPECT_EQ(collChildren[i]->getPos(), c.collExpectedPos[i]) << "child " << i;
        EXPECT_EQ(collChildren[i]->getSize(), c.collExpectedSize[i]) << "child " << i;
    }
}

// Backward directions count from the far edge less the far margin. Right to left, the first child
// gets x = 100 - 3 - 7 - 10 = 80 and the second 80 - 5 - 2 - 7 - 20 = 46. The cross size fills
// what the margins leave: 50 - 2 - 4 - 6 - 8 = 30.
INSTANTIATE_TEST_SUITE_P(
    Directions, ArrangeChildsTest,
    ::testing::Values(
        tArrangeCase{"TopToBottomSpacing4",
                     16,
                     4,
                     {100, 100},
                     {},
                     {},
                     {{20, 20}, {20, 20}, {20, 20}},
                     {{0, 0}, {0, 24}, {0, 48}},
                     {{100, 20}, {100, 20}, {100, 20}}},
        tArrangeCase{"BottomToTopFromTheFarEdge",
                     256,
                     0,
                     {100, 100},
                     {0, 5, 0, 10},
                     {},
                     {{20, 20}},
                     {{0, 70}},
                     {{100, 20}}},
        tArrangeCase{"LeftToRightWithOuterMargins",
                     1,
                     2,
                     {100, 50},
                     {1, 2, 3, 4},
                     {5, 6, 7, 8},
                     {{10, 10}, {20, 10}},
                     {{5, 6}, {29, 6}},
                     {{10, 30}, {20, 30}}},
        tArrangeCase{"RightToLeftWithOuterMargins",
                     4096,
                     2,
                     {100, 50},
                     {1, 2, 3, 4},
                     {5, 6, 7, 8},
                     {{10, 10}, {20, 10}},
                     {{80, 6}, {46, 6}},
                     {{10, 30}, {20, 30}}},
        tArrangeCase{
            "CentreArrangesNothing", 0, 0, {100, 100}, {}, {}, {{20, 20}}, {{-7, -7}}, {{20, 20}}},
        tArrangeCase{"CombinationArrangesNothing",
                     17,
                     0,
                     {100, 100},
                     {},
                     {},
                     {{20, 20}},
                     {{-7, -7}},
                     {{20, 20}}}),
    caseName<tArrangeCase>);

// The free child is inserted first on purpose: if it took room, the boxed one would start at y =
// 30 and not at 0.
TEST(ArrangeChilds, NoAlignChildKeepsItsPlaceAndTakesNoRoom)
{
    auto spParent = TestWidget::make({100, 100});
    auto spFree = TestWidget::make({30, 30});
    auto spBoxed = TestWidget::make({20, 20});
    spFree->setNoAlign(true);
    spFree->setPos({40, 40});
    spParent->insertChildWidget(spFree, "free");
    spParent->insertChildWidget(spBoxed, "boxed");
    spParent->arrangeChilds(eWidgetAlignmentBottom, 0);
    EXPECT_EQ(spFree->getPos(), (Point{40, 40}));
    EXPECT_EQ(spFree->getSize(), (Point{30, 30}));
    EXPECT_EQ(spBoxed->getPos(), (Point{0, 0}));
}

// Clips --------------------------------------------------------------------------------------

TEST(WidgetClip, WidthZeroGivesTheZeroClip)
{
    // The child has a place and a height but no width. Its clip has to be all zeros, not an empty
    // strip such as {10, 10, 10, 30}.
    auto spRoot = TestWidget::make({100, 100});
    auto spChild = TestWidget::make({0, 20});
    spChild->setPos({10, 10});
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    EXPECT_EQ(spChild->getClipRect(), (Rect{0, 0, 0, 0}));
    // The root was made 100 × 100, yet its clip spans the pane's default size of 200 × 100.
    EXPECT_EQ(spRoot->getClipRect(), (Rect{0, 0, 200, 100}));
}

TEST(WidgetClip, ParentsClipChangeReachesItsChildren)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spParent = TestWidget::make({60, 60});
    auto spChild = TestWidget::make({40, 40});
    spRoot->insertChildWidget(spParent, "p");
    spParent->insertChildWidget(spChild, "c");
    spChild->setPos({30, 30});
    auto upPane = makePane(spRoot);
    // The child alone would reach from 30 to 70; its parent's clip cuts it at 60.
    ASSERT_EQ(spChild->getClipRect(), (Rect{30, 30, 60, 60}));
    // A precondition of the test: if the child still wanted aligning, its new clip below would not
    // prove that the parent's change was passed on.
    ASSERT_FALSE(spChild->isAlignWanted());

    // Only the parent asks; the child's clip follows through the changed parent clip.
    spParent->setPos({10, 5});
    updateOnce(*upPane);
    EXPECT_EQ(spParent->getClipRect(), (Rect{10, 5, 70, 65}));
    EXPECT_EQ(spChild->getAbsolutePos(), (Point{40, 35}));
    // The child now starts at 10 + 30 = 40 and 5 + 30 = 35. Its own size would end at (80, 75),
    // and the parent's clip ends it at (70, 65).
    EXPECT_EQ(spChild->getClipRect(), (Rect{40, 35, 70, 65}));
}

TEST(WidgetClip, AbsolutePositionAddsTheParentsMarginAndOffset)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spChild = TestWidget::make({10, 10});
    spRoot->setMargin({3, 4, 5, 6});
    spRoot->setPos({50, 50}); // a root stays at (0, 0)
    spChild->setPos({2, 2});
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    EXPECT_EQ(spRoot->getAbsolutePos(), (Point{0, 0}));
    // The child's (2, 2) plus the root's left margin 3 and top margin 4. The right and bottom
    // margins play no part.
    EXPECT_EQ(spChild->getAbsolutePos(), (Point{5, 6}));
}

TEST(WidgetClip, UpdateRegionGetsNewAndOldClips)
{
    auto spRoot = TestWidget::make({200, 100});
    auto spChild = TestWidget::make({10, 10});
    spChild->setNoAlign(true);
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    // Settles the first layout, so that the region collected later comes from the move alone.
    updateOnce(*upPane);
    // Nothing repaints the root as a whole here: only the clips of the pass mark the region.
    spRoot->uInvalidAnswer = 3;
    spChild->uInvalidAnswer = 3;

    spChild->setPos({100, 50});
    const Region region = updateOnce(*upPane);
    EXPECT_EQ(region.testRect({0, 0, 10, 10}), Region::eInside);
    EXPECT_EQ(region.testRect({100, 50, 110, 60}), Region::eInside);
    // This rectangle lies between the old and the new place. It would be inside if the region were
    // just the bounding box of both clips.
    EXPECT_EQ(region.testRect({20, 20, 90, 40}), Region::eOutside);
}

// A widget that changes its size in its own hook asks for another layout in every pass. The limit
// on passes ends what would otherwise never settle.
TEST(WidgetClip, SelfResizingWidgetGetsFivePassesThenStillness)
{
    auto spRoot = TestWidget::make({200, 100});
    auto spChild = TestWidget::make({20, 20});
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot);
    // Captures by reference: a copy of the shared pointer, kept in the widget's own function,
    // would make the widget own itself and never be destroyed.
    spChild->fnOnChildsAligned = [&] {
        spChild->setSize({spChild->getSize().x + 1, spChild->getSize().y});
    };

    // `makePane` has already aligned the root, so only the difference from here on counts.
    const int iBefore = spRoot->iChildsAligned;
    spChild->setAlign();
    updateOnce(*upPane);
    EXPECT_EQ(spRoot->iChildsAligned - iBefore, Pane::kMaxAlignPasses);

    updateOnce(*upPane);
    updateOnce(*upPane);
    // Further updates must not start the passes again, although the last pass changed the size
    // once more.
    EXPECT_EQ(spRoot->iChildsAligned - iBefore, Pane::kMaxAlignPasses);
    EXPECT_EQ(upPane->getFlags(), 0u);
}

TEST(WidgetClip, ForceAlignBoundsTheRootByTheFixedArea)
{
    auto spRoot = TestWidget::make();
    // Built by hand because `makePane` would already run the layout, and the clip that `setRoot`
    // gives has to be seen first.
    auto upPane = std::make_unique<TestSupport::TestPane>();
    upPane->setSize({300, 200});
    upPane->setRoot(spRoot, "root");
    // Until the first update the root is bounded by 100 × 100, whatever the pane's size; the
    // update then brings 300 × 200.
    EXPECT_EQ(spRoot->getClipRect(), (Rect{0, 0, 100, 100}));
    EXPECT_TRUE(spRoot->isAlignWanted());
    updateOnce(*upPane);
    EXPECT_EQ(spRoot->getClipRect(), (Rect{0, 0, 300, 200}));
}

TEST(WidgetClip, ChildrenAvailableRectIsInsideTheMargin)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spChild = TestWidget::make({100, 100});
    spChild->setNoAlign(true);
    spRoot->setMargin({10, 10, 10, 10});
    spRoot->insertChildWidget(spChild, "c");
    auto upPane = makePane(spRoot, {100, 100});
    // The child starts at the margin, (10, 10), and would reach 110; the root's inner area ends it
    // at 100 - 10 = 90.
    EXPECT_EQ(spChild->getClipRect(), (Rect{10, 10, 90, 90}));
}

TEST(WidgetOpaque, ParentCollectsItsChildrensOpaqueParts)
{
    auto spRoot = TestWidget::make({100, 100});
    auto spSolid = TestWidget::make({20, 20});
    auto spFramed = TestWidget::make({30, 30});
    auto spClear = TestWidget::make({20, 20});
    for (auto* p : {&spSolid, &spFramed, &spClear})
        (*p)->setNoAlign(true);
    spSolid->setPos({0, 0});
    spFramed->setPos({50, 50});
    spFramed->setMargin({5, 5, 5, 5});
    spClear->setPos({0, 60});
    spSolid->setFlag(Widget::eFlagOpaque, true);
    // Only the part inside the margin counts as opaque: 50 + 5 = 55 to 80 - 5 = 75 on both axes.
    // The strip from 50 to 55 stays outside.
    spFramed->setFlag(Widget::eFlagOpaqueInsideMargin, true);
    spRoot->insertChildWidget(spSolid, "solid");
    spRoot->insertChildWidget(spFramed, "framed");
    spRoot->insertChildWidget(spClear, "clear");
    auto upPane = makePane(spRoot, {100, 100});

    Region region;
    EXPECT_TRUE(spRoot->getOpaqueRegion(region));
    EXPECT_EQ(region.testRect({0, 0, 20, 20}), Region::eInside);
    EXPECT_EQ(region.testRect({55, 55, 75, 75}), Region::eInside);
    EXPECT_EQ(region.testRect({50, 50, 55, 80}), Region::eOutside);
    EXPECT_EQ(region.testRect({0, 60, 20, 80}), Region::eOutside);
    Region clear;
    EXPECT_FALSE(spClear->getOpaqueRegion(clear));
    // A widget without an opaque flag answers false and adds nothing to the region passed in.
    EXPECT_TRUE(clear.isEmpty());
}

TEST(WidgetPostPaint, HookRunsOnceAfterTheClipChanged)
{
    auto spRoot = TestWidget::make({100, 100});
    auto upPane = makePane(spRoot);
    // The layout in `makePane` gave the root its clip, and that leaves the flag set;
    // `postPaintAlign` takes it away again.
    EXPECT_TRUE(spRoot->getFlags() & Widget::eFlagPostPaintAlignPending);
    spRoot->postPaintAlign();
    EXPECT_FALSE(spRoot->getFlags() & Widget::eFlagPostPaintAlignPending);
}

} // namespace
