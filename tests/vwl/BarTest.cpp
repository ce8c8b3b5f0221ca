// The bar: breadth from the largest child, the flexible child, the contradiction texts and
// the built-in "isHorizontal" attribute.
#include "vwl/Bar.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vel::GP::Point;

namespace
{

/// A bar with children inside a root laid out by a pane.
struct BarInPane
{
    // Only builds the tree; the pane comes with layOut, so a test can style the bar and add
    // children before the first arrangement.
    explicit BarInPane(eWidgetAlignment eDirection, Point barSize = {100, 100})
    {
        spBar->style(eDirection, "");
        spBar->setSize(barSize);
        spRoot->insertChildWidget(spBar, "bar");
    }
    std::shared_ptr<TestWidget> addChild(Point size, Margin outer = {})
    {
        auto sp = TestWidget::make(size);
        sp->setOuterMargin(outer);
        // Counting the children gives each a name of its own, c0, c1 and so on, where the number
        // is the index setFlexibleElement takes.
        spBar->insertChildWidget(sp, "c" + std::to_string(spBar->getChildren().size()));
        return sp;
    }
    void layOut() { upPane = makePane(spRoot, {400, 300}); }

    std::shared_ptr<TestWidget> spRoot = TestWidget::make({400, 300});
    std::shared_ptr<Bar> spBar = std::make_shared<Bar>();
    // Declared last, so the pane is destroyed before the widgets it lays out.
    std::unique_ptr<TestPane> upPane;
};

TEST(Bar, BreadthMaxTakesTheWidestChildWithItsMargins)
{
    BarInPane f(eWidgetAlignmentBottom);
    f.spBar->styleBreadthMax();
    f.spBar->setMargin({5, 0, 5, 0});
    f.addChild({40, 10}, {2, 0, 2, 0});
    f.addChild({60, 10}, {3, 0, 3, 0});
    f.layOut();
    // 60 + 3 + 3 for the wider child plus the bar's own 5 + 5. Stacked downwards, the bar has its
    // width as breadth; the height, its length, stays as set.
    EXPECT_EQ(f.spBar->getSize().x, 76);
    EXPECT_EQ(f.spBar->getSize().y, 100);
}

TEST(Bar, BreadthMaxOfAHorizontalBarIsItsHeight)
{
    BarInPane f(eWidgetAlignmentRight);
    f.spBar->styleBreadthMax();
    f.spBar->setMargin({0, 4, 0, 6});
    f.addChild({10, 25}, {0, 1, 0, 2});
    f.layOut();
    // The margins above and below count: 25 + 1 + 2 for the child, 4 + 6 for the bar.
    EXPECT_EQ(f.spBar->getSize(), (Point{100, 38}));
}

struct tBreadthCase
{
    const char* pszName;
    bool bOtherActive;
    bool bOtherNoAlign;
    std::int32_t iExpectedWidth;
};

class BarBreadth : public ::testing::TestWithParam<tBreadthCase>
{
};

TEST_P(BarBreadth, CountsActiveChildrenWhetherAlignedOrNot)
{
    const tBreadthCase& c = GetParam();
    BarInPane f(eWidgetAlignmentBottom);
    f.spBar->styleBreadthMax();
    f.addChild({40, 10});
    auto spOther = f.addChild({90, 10});
    spOther->setActive(c.bOtherActive);
    spOther->setNoAlign(c.bOtherNoAlign);
    f.layOut();
    EXPECT_EQ(f.spBar->getSize().x, c.iExpectedWidth);
}

// Activity alone decides: an active child excluded from the alignment still widens the bar to 90.
// In the last row the other child is both inactive and excluded, so 40 comes from the first child.
INSTANTIATE_TEST_SUITE_P(Bar, BarBreadth,
                         ::testing::Values(tBreadthCase{"InactiveIgnored", false, false, 40},
                                           tBreadthCase{"ExcludedCounted", true, true, 90},
                                           tBreadthCase{"NoChildCounted", false, true, 40}),
                         caseName<tBreadthCase>);

TEST(Bar, BreadthMaxFollowsAChildThatGrows)
{
    BarInPane f(eWidgetAlignmentBottom);
    f.spBar->styleBreadthMax();
    auto spChild = f.addChild({30, 10});
    // Out of the alignment the child keeps the width given here and is not arranged to the bar's
    // breadth.
    spChild->setNoAlign(true);
    f.layOut();
    ASSERT_EQ(f.spBar->getSize().x, 30);
    spChild->setSize({45, 10});
    // setAlign requests a new arrangement and updateOnce runs it; the new breadth is expected only
    // after both.
    f.spBar->setAlign();
    updateOnce(*f.upPane);
    EXPECT_EQ(f.spBar->getSize().x, 45);
}

class BarStyled : public StyleLibrary
{
};

TEST_F(BarStyled, TheFlexibleChildTakesTheRemainingLength)
{
    defaultSheet().createDirect("Bar { spacing: 4; }\n");
    BarInPane f(eWidgetAlignmentRight, {300, 40});
    f.spBar->setMargin({10, 0, 10, 0});
    f.addChild({50, 10});
    auto spFlexible = f.addChild({20, 10});
    f.addChild({70, 10});
    // Neither inactive nor excluded children take length from it.
    f.addChild({33, 10})->setActive(false);
    f.addChild({44, 10})->setNoAlign(true);
    f.spBar->setFlexibleElement(1);
    f.layOut();
    EXPECT_EQ(f.spBar->getSpacing(), 4);
    // Comes to 152. Each other counted child takes its length plus one gap, which makes two gaps
    // for three children; had the inactive and the excluded child counted, another 37 and 48 would
    // be gone.
    EXPECT_EQ(spFlexible->getSize().x, 300 - 20 - (50 + 4) - (70 + 4));
    // Positions count from the inner margin.
    EXPECT_EQ(spFlexible->getPos().x, 50 + 4);
}

TEST(Bar, AVerticalFlexibleChildTakesTheRemainingHeight)
{
    BarInPane f(eWidgetAlignmentTop, {50, 200});
    f.spBar->setMargin({0, 5, 0, 15});
    f.addChild({10, 30}, {0, 1, 0, 1});
    auto spFlexible = f.addChild({10, 10}, {0, 2, 0, 3});
    f.spBar->setFlexibleElement(1);
    f.layOut();
    // The flexible child's own margins, 2 + 3, come off as well: 143 remain. No sheet is involved,
    // so there is no spacing to subtract.
    EXPECT_EQ(spFlexible->getSize().y, 200 - 20 - 5 - 32);
}

struct tNoFlexCase
{
    const char* pszName;
    std::uint32_t uDirection;
    std::int32_t iIndex;
};

class BarNoFlexible : public ::testing::TestWithParam<tNoFlexCase>
{
};

TEST_P(BarNoFlexible, LeavesEveryChildItsWidth)
{
    const tNoFlexCase& c = GetParam();
    BarInPane f(eWidgetAlignment(c.uDirection), {300, 40});
    auto spFirst = f.addChild({50, 10});
    auto spSecond = f.addChild({20, 10});
    auto spThird = f.addChild({70, 10});
    f.spBar->setFlexibleElement(c.iIndex);
    f.layOut();
    EXPECT_EQ(spFirst->getSize().x, 50);
    EXPECT_EQ(spSecond->getSize().x, 20);
    EXPECT_EQ(spThird->getSize().x, 70);
}

// Three children make 0 to 2 the valid indexes. The last row uses a valid index, so only the
// missing direction can keep the child from stretching.
INSTANTIATE_TEST_SUITE_P(Bar, BarNoFlexible,
                         ::testing::Values(tNoFlexCase{"IndexPastTheChildren", 1, 5},
                                           tNoFlexCase{"NoIndex", 1, -1},
                                           tNoFlexCase{"OtherNegativeIndex", 1, -2},
                                           tNoFlexCase{"NoDirection", 0, 1}),
                         caseName<tNoFlexCase>);

TEST(Bar, ALengthAutomaticBarKeepsItsLengthAgainstTheParent)
{
    Bar bar;
    bar.style(eWidgetAlignmentRight, "");
    bar.setSize({50, 20});
    bar.setLengthAutomatic(true);
    // These calls play the part of a parent's arrangement. A horizontal bar refuses the 200, its
    // length, and accepts the 30, its breadth; with the automatic length off it takes both.
    bar.setArrangedWidth(200);
    bar.setArrangedHeight(30);
    EXPECT_EQ(bar.getSize(), (Point{50, 30}));
    bar.setLengthAutomatic(false);
    bar.setArrangedWidth(200);
    EXPECT_EQ(bar.getSize(), (Point{200, 30}));

    // Never styled, this bar behaves as a vertical one: its height is the length and stays 20.
    Bar vertical;
    vertical.setSize({50, 20});
    vertical.setLengthAutomatic(true);
    vertical.setArrangedWidth(70);
    vertical.setArrangedHeight(90);
    EXPECT_EQ(vertical.getSize(), (Point{70, 20}));
}

TEST_F(BarStyled, AGivenBreadthIsReportedOncePerStyleChange)
{
    writeSheet("Bars.txt", "Bar { height: 30; }\n\nBar#tools { height: 40; }\n");
    defaultSheet().load("Bars.txt");
    // Empties the sink, so the checks below see only what the layout reports.
    m_sink.take();
    BarInPane f(eWidgetAlignmentRight);
    f.spRoot->eraseChild(*f.spBar);
    f.spRoot->insertChildWidget(f.spBar, "tools");
    f.spBar->styleBreadthMax();
    f.addChild({10, 12});
    f.layOut();
    const std::string strText = "Layout contradiction - height of Bar tools is given at line "
                                "Bars.txt:3 of the stylesheet but also computed automatically "
                                "by styleBreadthXXX!!!";
    EXPECT_THAT(m_sink.take(), ElementsAre(strText));
    // The computed breadth wins over the sheet's.
    EXPECT_EQ(f.spBar->getSize().y, 12);

    f.spBar->setAlign();
    updateOnce(*f.upPane);
    EXPECT_THAT(m_sink.take(), IsEmpty());

    // The plain new arrangement above reports nothing, though the contradiction remains; a changed
    // sheet makes the bar report it once more.
    f.spBar->setStyleSheetChanged();
    updateOnce(*f.upPane);
    EXPECT_THAT(m_sink.take(), ElementsAre(strText));
}

TEST_F(BarStyled, WithoutTheBreadthHookAGivenBreadthIsNoContradiction)
{
    defaultSheet().createDirect("Bar { height: 30; width: 20; }\n");
    BarInPane f(eWidgetAlignmentRight);
    f.layOut();
    EXPECT_THAT(m_sink.take(), IsEmpty());
    // Both sizes come from the sheet and replace the initial 100 × 100; nothing computes the
    // breadth, so nothing contradicts it.
    EXPECT_EQ(f.spBar->getSize(), (Point{20, 30}));
}

struct tComputedBreadthCase
{
    const char* pszName;
    std::uint32_t uDirection;
    const char* pszSheet;
    /// `styleBreadthMax`; otherwise `setBreadthMax` once the style is applied.
    bool bHook;
    // One text for a given size against styleBreadthMax, none for a maximum or for the direct
    // setBreadthMax call.
    std::size_t uTexts;
};

class BarComputedBreadth : public StyleLibrary,
                           public ::testing::WithParamInterface<tComputedBreadthCase>
{
};

// In a parent that stacks it the other way, whose arrangement sets the bar's length through
// its size limits every time the bar's breadth changes.
TEST_P(BarComputedBreadth, WinsOverTheSheetsLimits)
{
    const tComputedBreadthCase& c = GetParam();
    defaultSheet().createDirect(c.pszSheet);
    const bool bHorizontal = c.uDirection == eWidgetAlignmentRight;
    auto spParent = std::make_shared<Bar>();
    spParent->style(bHorizontal ? eWidgetAlignmentBottom : eWidgetAlignmentRight, "");
    auto spBar = std::make_shared<Bar>();
    spBar->style(eWidgetAlignment(c.uDirection), "row");
    if (c.bHook)
        spBar->styleBreadthMax();
    auto spChild = TestWidget::make({30, 30});
    // Without the hook the bar has arranged an aligned child to the sheet's breadth by the
    // time of the single call.
    spChild->setNoAlign(!c.bHook);
    spBar->insertChildWidget(spChild, "child");
    spParent->insertChildWidget(spBar, "row");
    auto upPane = makePane(spParent, {400, 300});
    if (!c.bHook)
    {
        // The first pass has run with the sheet's width of 10; this call has to put the child's 30
        // in its place.
        spBar->setBreadthMax();
        updateOnce(*upPane);
    }
    const auto breadth = [&] { return bHorizontal ? spBar->getSize().y : spBar->getSize().x; };
    EXPECT_EQ(breadth(), 30);
    EXPECT_EQ(m_sink.take().size(), c.uTexts);

    // Settled: further passes neither clamp it back nor report again.
    spParent->setAlign();
    updateOnce(*upPane);
    // A second pass, because a clamp through the parent's arrangement could show up one pass late.
    updateOnce(*upPane);
    EXPECT_EQ(breadth(), 30);
    EXPECT_THAT(m_sink.take(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Bar, BarComputedBreadth,
    ::testing::Values(
        tComputedBreadthCase{"GivenHeightBelow", 1, "Bar.row { height: 10; }", true, 1},
        tComputedBreadthCase{"GivenHeightAbove", 1, "Bar.row { height: 40; }", true, 1},
        tComputedBreadthCase{"MaximumHeightBelow", 1, "Bar.row { max-height: 20; }", true, 0},
        tComputedBreadthCase{"GivenWidthSetOnce", 16, "Bar.row { width: 10; }", false, 0}),
    caseName<tComputedBreadthCase>);

TEST_F(BarStyled, AnAutomaticLengthContradictsAFlexibleChildAndAGivenLength)
{
    writeSheet("Length.txt", "Bar { width: 30; }\n");
    defaultSheet().load("Length.txt");
    m_sink.take();
    BarInPane f(eWidgetAlignmentRight);
    f.addChild({10, 10});
    f.spBar->setFlexibleElement(0);
    f.spBar->setLengthAutomatic(true);
    f.layOut();
    // One layout reports both, the flexible child first; ElementsAre also checks this order. The
    // blank that opens the first text is part of the match.
    EXPECT_THAT(m_sink.take(),
                ElementsAre(" Layout contradiction - Bar bar has a flexible element, but is also "
                            "computed automatically by styleLengthXXX!!!",
                            "Layout contradiction - width of Bar bar is given at line Length.txt:1 "
                            "of the stylesheet but also computed automatically by "
                            "styleLengthXXX!!!"));
}

struct tHorizontalCase
{
    const char* pszName;
    std::uint32_t uDirection;
    // Operator and value, pasted between the attribute's name and the closing bracket of the
    // selector.
    const char* pszCondition;
    bool bMatches;
};

class BarHorizontalAttribute : public StyleLibrary,
                               public ::testing::WithParamInterface<tHorizontalCase>
{
};

TEST_P(BarHorizontalAttribute, FollowsTheDirection)
{
    const tHorizontalCase& c = GetParam();
    defaultSheet().createDirect(std::string("Bar[isHorizontal") + c.pszCondition + "] { a: 1; }\n");
    Bar bar;
    bar.style(eWidgetAlignment(c.uDirection), "");
    // The rule sets `a` only where its selector matches, so the presence of a value is the match.
    EXPECT_EQ(intOf(defaultSheet(), bar, "a").has_value(), c.bMatches);
}

// 1 and 4096 count as horizontal, 16 and 256 do not. `^=` gives the same answer as `=` here, and
// `no` works like `false`.
INSTANTIATE_TEST_SUITE_P(
    Bar, BarHorizontalAttribute,
    ::testing::Values(tHorizontalCase{"LeftToRight", 1, "=true", true},
                      tHorizontalCase{"RightToLeft", 4096, "=true", true},
                      tHorizontalCase{"PrefixIsIgnoredForBools", 4096, "^=true", true},
                      tHorizontalCase{"TopToBottomIsNotHorizontal", 16, "=true", false},
                      tHorizontalCase{"TopToBottomFalse", 16, "=false", true},
                      tHorizontalCase{"BottomToTopNo", 256, "=no", true},
                      tHorizontalCase{"LeftToRightNotFalse", 1, "=false", false}),
    caseName<tHorizontalCase>);

TEST_F(StyleLibrary, OtherWidgetsHaveNoHorizontalAttribute)
{
    defaultSheet().createDirect(
        "*[isHorizontal=false] { a: 1; }\n*[isHorizontal=true] { b: 1; }\n");
    auto spWidget = ClassWidget::make("Label");
    // A missing attribute matches neither value: it is absent, not false.
    EXPECT_FALSE(intOf(defaultSheet(), *spWidget, "a").has_value());
    EXPECT_FALSE(intOf(defaultSheet(), *spWidget, "b").has_value());
}

} // namespace
