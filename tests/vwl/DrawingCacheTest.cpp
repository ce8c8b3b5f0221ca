// The drawing cache: the lists it collects, their order, and the values its readers answer.
#include "vwl/DrawingCache.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"
#include "vwl/StyleSheetManager.h"
#include "vwl/WidgetAlignment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;

namespace
{

/// A "Root" hosting one "Button", both in a pane over the default sheet.
struct ButtonTree
{
    // The rules and the style name are in place before the pane is put round the finished tree. A
    // null style leaves the button with its class alone.
    ButtonTree(StyleSheet& sheet, const std::string& strSheet, const char* pszStyle)
    {
        sheet.createDirect(strSheet);
        if (pszStyle)
            spButton->setStyle(pszStyle);
        spButton->setCanOver(true);
        spRoot->insertChildWidget(spButton, "button");
        upPane = makePane(spRoot);
    }
    // Asks the manager on each call instead of keeping a reference, since the manager holds the
    // caches by widget.
    DrawingCache& cache() const { return StyleSheetManager::get()->getDrawingCache(*spButton); }

    std::shared_ptr<ClassWidget> spRoot = ClassWidget::make("Root");
    std::shared_ptr<ClassWidget> spButton = ClassWidget::make("Button");
    // Declared last and so destroyed first, while the widgets it shows are still held by the
    // members above.
    std::unique_ptr<TestPane> upPane;
};

// One sheet, one button state and one value to read from the button's cache.
struct CacheCase
{
    // Becomes part of the test's name, for which googletest takes letters, digits and underscores,
    // without repeats.
    const char* pszName;
    const char* pszSheet;
    const char* pszStyle;
    bool bOver;
    // Colours, flags, alignments and indices all come back as 64-bit numbers, so one table serves
    // them all. An opaque colour such as 0xFF0000FF would not fit a signed 32-bit number.
    std::function<std::int64_t(const DrawingCache&)> fnRead;
    std::int64_t iWant;
};

// The false asks for the fill of the role; true would ask for its border colour.
std::int64_t background(const DrawingCache& cache)
{
    return cache.getColor(eRoleBackground, false, 0);
}

// StyleLibrary already is a googletest fixture, so only the parameter interface is added to it.
class DrawingCacheRead : public StyleLibrary, public ::testing::WithParamInterface<CacheCase>
{
};

TEST_P(DrawingCacheRead, AnswersTheFirstPairWhoseStatesHold)
{
    const CacheCase& c = GetParam();
    ButtonTree tree(defaultSheet(), c.pszSheet, c.pszStyle);
    if (c.bOver)
        tree.upPane->setOver(tree.spButton);
    // Stops here if the hover state did not take; the value read afterwards would say nothing
    // about the case.
    ASSERT_EQ(tree.spButton->isOver(), c.bOver);
    EXPECT_EQ(c.fnRead(tree.cache()), c.iWant);
}

// The plain rule comes first in the text, yet while the button is hovered the second one wins.
// Sheet colours have no alpha and are read as opaque: #000080 becomes 0xFF000080.
const char s_szOverSheet[] = "Button { background-color: #000080; }\n"
                             "Button:over { background-color: #0000FF; }\n";
// Names palette 2 without defining it. Unless the root has a palette2-color0, the plain
// background-color is used.
const char s_szPaletteRule[] =
    "Button { background-color: #000080; background-color-palette: 2; }\n";

// Colour cases expect 0 where nothing is to be filled: "no" in the more specific rule hides the
// colour of the general one, and a bare number is no colour. The displacement packs two numbers
// into one, 3 * 100 + (-2) = 298, so a swapped or lost sign shows. The font cases that expect the
// default font also require it to be non-null, as two null pointers would compare equal too.
const CacheCase s_cacheCases[] = {
    {"OverRuleWhileHovered", s_szOverSheet, nullptr, true, background, 0xFF0000FF},
    {"OverRuleSkippedOtherwise", s_szOverSheet, nullptr, false, background, 0xFF000080},
    {"NoOfHigherSpecificityIsNoFill",
     "Button { background-color: #000080; }\nButton.plain { background-color: no; }\n", "plain",
     false, background, 0},
    {"WrongUnitIsIgnored", "Button { background-color: 5; }\n", nullptr, false, background, 0},
    {"PaletteFromTheRoot",
     "Root { palette2-color0: #FF0000; }\n"
     "Button { background-color: #000080; background-color-palette: 2; }\n",
     nullptr, false, background, 0xFFFF0000},
    {"PaletteWithoutTheRootsColourFallsBack", s_szPaletteRule, nullptr, false, background,
     0xFF000080},
    {"BackgroundBorder",
     "Button { background-border-color: #112233; foreground-border-color: #445566; }\n", nullptr,
     false, [](const DrawingCache& cache) { return cache.getColor(eRoleBackground, true, 0); },
     0xFF112233},
    {"EveryOtherRolesBorderIsTheForegroundBorder",
     "Button { background-border-color: #112233; foreground-border-color: #445566; }\n", nullptr,
     false, [](const DrawingCache& cache) { return cache.getColor(eRoleDye, true, 0); },
     0xFF445566},
    {"SelectionForeground", "Button { selection-foreground-color: #ABCDEF; }\n", nullptr, false,
     [](const DrawingCache& cache) { return cache.getColor(eRoleSelectionForeground, false, 0); },
     0xFFABCDEF},
    {"HorizontalMiddleIsLeft", "Button { horizontal-alignment: middle; }\n", nullptr, false,
     [](const DrawingCache& cache) { return cache.getHorizontalAlignment(); }, 4096},
    {"VerticalMiddleIsTheLeftBit", "Button { vertical-alignment: middle; }\n", nullptr, false,
     [](const DrawingCache& cache) { return cache.getVerticalAlignment(); }, 4096},
    {"HorizontalDefaultIsLeft", "", nullptr, false,
     [](const DrawingCache& cache) { return cache.getHorizontalAlignment(); }, 4096},
    {"VerticalDefaultIsCentre", "", nullptr, false,
     [](const DrawingCache& cache) { return cache.getVerticalAlignment(); }, 0},
    {"AnimationIndex", "Button { animation-index: 3; }\n", nullptr, false,
     [](const DrawingCache& cache) { return cache.getAnimationIndex(); }, 3},
    {"DecimalAnimationIndexIsIgnored", "Button { animation-index: 2.5; }\n", nullptr, false,
     [](const DrawingCache& cache) { return cache.getAnimationIndex(); }, 0},
    {"PictureIncludesMargin", "Button { picture-includes-margin: yes; }\n", nullptr, false,
     [](const DrawingCache& cache) { return cache.getPictureIncludesMargin(); }, 1},
    {"PictureDisplacement", "Button { relative-left: 3; relative-top: -2; }\n", nullptr, false,
     [](const DrawingCache& cache)
     { return cache.getPictureDisplacement().x * 100 + cache.getPictureDisplacement().y; },
     298},
    {"FontNoIsTheDefaultFont", "Button { font-size: 20px; }\nButton.plain { font: no; }\n", "plain",
     false,
     [](const DrawingCache& cache)
     { return cache.getFont() == cache.getDefaultFont() && cache.getFont(); },
     1},
    {"AnUnloadableFontIsTheDefaultFont", "Button { font-name: url('NoSuchFace'); }\n", nullptr,
     false,
     [](const DrawingCache& cache)
     { return cache.getFont() == cache.getDefaultFont() && cache.getFont(); },
     1},
    {"ASheetFontIsNotTheDefault", "Button { font-size: 20px; }\n", nullptr, false,
     [](const DrawingCache& cache) { return cache.getFont() != cache.getDefaultFont(); }, 1},
};
INSTANTIATE_TEST_SUITE_P(StyleLibrary, DrawingCacheRead, ::testing::ValuesIn(s_cacheCases),
                         caseName<CacheCase>);

// Readers take the first entry whose states hold, so the order of the list is what makes the more
// specific rule win.
TEST_F(StyleLibrary, ListsKeepTheMostSpecificRuleFirst)
{
    ButtonTree tree(defaultSheet(), s_szOverSheet, nullptr);
    const auto& list = tree.cache().getColorList(eRoleBackground);
    ASSERT_EQ(list.size(), 2u);
    // Each entry pairs the state conditions with the value. Entry 0 requires hovering; entry 1 is
    // the plain rule that remains when entry 0 does not hold.
    EXPECT_EQ(list[0].first.getCondition(StateSelector::eStateOver), StateSelector::eMustHold);
    EXPECT_EQ(list[0].second, 0xFF0000FFu);
    EXPECT_EQ(list[1].second, 0xFF000080u);
}

TEST_F(StyleLibrary, OutsideAPaneTheListsAreEmptied)
{
    ButtonTree tree(defaultSheet(), s_szOverSheet, nullptr);
    // Shows that the lists were filled while the button was in the pane, so that the empty list
    // below means something.
    ASSERT_EQ(tree.cache().getColorList(eRoleBackground).size(), 2u);
    // The tree's own shared pointer keeps the button alive, so its cache can still be asked for
    // after it has left the root.
    tree.spRoot->eraseChild(*tree.spButton);
    // The rebuild finds no pane above the button and leaves the lists empty, after which the
    // colour reads as 0.
    tree.cache().rebuildCache();
    EXPECT_TRUE(tree.cache().getColorList(eRoleBackground).empty());
    EXPECT_EQ(tree.cache().getColor(eRoleBackground, false, 0), 0u);
}

// The manager stores caches under the widget's address. An entry that outlived its widget could be
// found by a later widget at the same address.
TEST_F(StyleLibrary, ADestroyedWidgetTakesItsDrawingCacheAlong)
{
    ButtonTree tree(defaultSheet(), s_szOverSheet, nullptr);
    const Widget* pButton = tree.spButton.get();
    ASSERT_NE(StyleSheetManager::get()->findDrawingCache(*pButton), nullptr);
    tree.spRoot->clearChildren();
    // The root and the tree each hold a reference, and both must go before the button is
    // destroyed. From here on pButton dangles and serves only as a key to search for.
    tree.spButton.reset();
    EXPECT_FALSE(StyleSheetManager::get()->getDrawingCaches().contains(pButton));
    EXPECT_TRUE(StyleSheetManager::get()->getDrawingCaches().contains(tree.spRoot.get()));
}

// The alignment texts ------------------------------------------------------------------------

struct AlignmentCase
{
    const char* pszName;
    const char* pszText;
    // Expected from the horizontal reader; the next field is the answer of the vertical reader to
    // the same text.
    std::uint32_t uHorizontal;
    std::uint32_t uVertical;
};

class AlignmentText : public ::testing::TestWithParam<AlignmentCase>
{
};

// Each text goes through both readers, so the table also shows what a reader makes of a word meant
// for the other direction.
TEST_P(AlignmentText, ReadsAsTheTableSays)
{
    EXPECT_EQ(getHorizontalAlignment(GetParam().pszText), GetParam().uHorizontal);
    EXPECT_EQ(getVerticalAlignment(GetParam().pszText), GetParam().uVertical);
}

// "right" gives 1 horizontally, but the vertical reader does not know it and answers 4096.
// "center" is 0 in both directions. "middle" counts as unknown in both, and so does "Right",
// because case matters.
const AlignmentCase s_alignmentCases[] = {
    {"Left", "left", 4096, 4096}, {"Right", "right", 1, 4096},
    {"Top", "top", 4096, 256},    {"Bottom", "bottom", 4096, 16},
    {"Center", "center", 0, 0},   {"Middle", "middle", 4096, 4096},
    {"Empty", "", 4096, 4096},    {"CaseMatters", "Right", 4096, 4096},
};
INSTANTIATE_TEST_SUITE_P(DrawingCache, AlignmentText, ::testing::ValuesIn(s_alignmentCases),
                         caseName<AlignmentCase>);

} // namespace
