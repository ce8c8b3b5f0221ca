// Widget style access: the typed readers, the font reader and the default style update.
#include "vwl/Widget.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"
#include "ui-framework/Font.h"
#include "vwl/LazyPicture.h"
#include "vwl/StyleProperties.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using Vel::GP::Point;
using Vel::UIA::Font;

namespace
{

vel::symbol sym(const char* pszName)
{
    return vel::symbol(std::string(pszName));
}

/// A root in a pane over the default sheet made from `strSheet`, laid out once.
struct StyledRoot
{
    // The sheet has to be filled before `makePane`, since the layout there applies the styles.
    // `spRoot` already exists by then through its member initialiser.
    StyledRoot(StyleSheet& sheet, const std::string& strSheet)
    {
        sheet.createDirect(strSheet);
        upPane = makePane(spRoot);
    }
    // Declared before the pane, so it is made first and destroyed last: the pane goes while its
    // root is still held here.
    std::shared_ptr<TestWidget> spRoot = TestWidget::make();
    std::unique_ptr<TestPane> upPane;
};

// `no` is a value of its own: the reader reports it as found and gives 0, not the fallback 5. The
// width limits are then 0, while `min-height` sets only the minimum.
TEST_F(StyleLibrary, NoForWidthIsAPresentWidthOfZero)
{
    StyledRoot f(defaultSheet(), "TestWidget { width: no; min-height: 30; }\n");
    bool bFound = false;
    EXPECT_EQ(f.spRoot->getStyleProperty<std::int32_t>(properties::width, 5, &bFound), 0);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(f.spRoot->getMinimumSize(), (Point{0, 30}));
    EXPECT_EQ(f.spRoot->getMaximumSize(), (Point{0, 0}));
}

// One coordinate is enough to take the widget out of its parent's arranging; the missing `y` stays
// 0.
TEST_F(StyleLibrary, XAloneSetsThePositionAndTheNoAlignFlag)
{
    StyledRoot f(defaultSheet(), "TestWidget { x: 7; }\n");
    EXPECT_EQ(f.spRoot->getPos(), (Point{7, 0}));
    EXPECT_TRUE(f.spRoot->getFlags() & Widget::eFlagNoAlign);
}

// The sheet does hold these names, but a widget outside a pane doesn't reach it. `bFound` is set
// to true before each call, so a reader that forgot to write it would fail.
TEST_F(StyleLibrary, WithoutAPaneEveryReaderGivesItsFallback)
{
    defaultSheet().createDirect("TestWidget { a: 3; b: #102030; c: yes; d: no; font: no; }\n");
    const auto spWidget = TestWidget::make();
    bool bFound = true;
    EXPECT_EQ(spWidget->getStyleProperty<std::int32_t>(sym("a"), -1, &bFound), -1);
    EXPECT_FALSE(bFound);
    bFound = true;
    EXPECT_EQ(spWidget->getStyleProperty<std::uint32_t>(sym("b"), 9u, &bFound), 9u);
    EXPECT_FALSE(bFound);
    bFound = true;
    EXPECT_FALSE(spWidget->getStyleProperty<bool>(sym("c"), false, &bFound));
    EXPECT_FALSE(bFound);
    bFound = true;
    EXPECT_EQ(spWidget->getStyleProperty("d", std::string("none"), &bFound), "none");
    EXPECT_FALSE(bFound);
    bFound = true;
    // An address that no real font has, used as a recognisable fallback. It is only compared,
    // never read through.
    const Font* pSentinel = reinterpret_cast<const Font*>(&bFound);
    EXPECT_EQ(spWidget->getStyleProperty<const Font*>(properties::font, pSentinel, &bFound),
              pSentinel);
    EXPECT_FALSE(bFound);
}

TEST_F(StyleLibrary, ReadersTakeTheirOwnTypeAndNo)
{
    StyledRoot f(defaultSheet(), "TestWidget { a: 3px; b: #102030; c: yes; d: no; e: 2; "
                                 "spacing: 12.5; t: left; }\n");
    const Widget& w = *f.spRoot;
    bool bFound = false;
    EXPECT_EQ(w.getStyleProperty<std::int32_t>(sym("a"), -1, &bFound), 3);
    EXPECT_TRUE(bFound);
    // A colour written with six digits gets full alpha: #102030 becomes 0xFF102030.
    EXPECT_EQ(w.getStyleProperty<std::uint32_t>(sym("b"), 9u, &bFound), 0xFF102030u);
    EXPECT_TRUE(bFound);
    // A colour is no signed number, a signed number no colour.
    EXPECT_EQ(w.getStyleProperty<std::int32_t>(sym("b"), -1, &bFound), -1);
    EXPECT_FALSE(bFound);
    EXPECT_EQ(w.getStyleProperty<std::uint32_t>(sym("a"), 9u, &bFound), 9u);
    EXPECT_FALSE(bFound);
    EXPECT_TRUE(w.getStyleProperty<bool>(sym("c"), false, &bFound));
    EXPECT_TRUE(bFound);
    // A number other than zero reads as true, here 2.
    EXPECT_TRUE(w.getStyleProperty<bool>(sym("e"), false, &bFound));
    EXPECT_TRUE(bFound);
    // `no` suits several readers: false as a bool, 0 as a number and "no" as text, found each
    // time. The fallbacks differ from these results, so they can't pass for them.
    EXPECT_FALSE(w.getStyleProperty<bool>(sym("d"), true, &bFound));
    EXPECT_TRUE(bFound);
    EXPECT_EQ(w.getStyleProperty<std::int32_t>(sym("d"), -1, &bFound), 0);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(w.getStyleProperty("d", std::string("x"), &bFound), "no");
    EXPECT_TRUE(bFound);
    EXPECT_EQ(w.getStyleProperty("t", std::string("x"), &bFound), "left");
    EXPECT_TRUE(bFound);
    // 12.5 satisfies no number reader.
    EXPECT_EQ(w.getStyleProperty<std::int32_t>(properties::spacing, 4, &bFound), 4);
    EXPECT_FALSE(bFound);
    EXPECT_EQ(w.getStyleProperty<std::uint32_t>(properties::spacing, 4u, &bFound), 4u);
    EXPECT_FALSE(bFound);
    EXPECT_TRUE(
        w.getStyleProperty<LazyPicture>(sym("a"), LazyPicture::gEmptyPicture, &bFound).isEmpty());
    EXPECT_FALSE(bFound);
    // Found is optional.
    EXPECT_EQ(w.getStyleProperty<std::int32_t>(sym("a"), -1), 3);
}

TEST_F(StyleLibrary, MarginsSizesPaintOrderAndZIndexFollowTheSheet)
{
    StyledRoot f(defaultSheet(),
                 "TestWidget { margin: 4; margin-left: 1; outer-margin-bottom: 6; "
                 "min-width: 30; max-width: 50; height: 25; draw_foreground: yes; z-index: 3; }\n");
    const Widget& w = *f.spRoot;
    // `margin` sets all four sides, and `margin-left` then replaces the first.
    EXPECT_EQ(w.getMargin(), (Margin{1, 4, 4, 4}));
    EXPECT_EQ(w.getOuterMargin(), (Margin{0, 0, 0, 6}));
    // `height` sets both limits to 25, while the width has a separate minimum and maximum.
    EXPECT_EQ(w.getMinimumSize(), (Point{30, 25}));
    EXPECT_EQ(w.getMaximumSize(), (Point{50, 25}));
    // The pane stretches its root as far as the limits let it.
    EXPECT_EQ(w.getSize(), (Point{50, 25}));
    EXPECT_TRUE(w.getFlags() & Widget::eFlagPaintAfterChildren);
    EXPECT_FALSE(w.getFlags() & Widget::eFlagPaintBeforeChildren);
    EXPECT_EQ(w.getZIndex(), 3);
    EXPECT_FALSE(w.getFlags() & Widget::eFlagNoAlign);
    EXPECT_FALSE(w.getFlags() & Widget::eFlagStyleChanged);
}

// A picture fixes the sides it cannot stretch ---------------------------------------------------

struct PictureCase
{
    const char* pszName;
    const char* pszDeclarations;
    Point minimum;
    Point maximum;
};

class PictureSize : public StyleLibrary, public ::testing::WithParamInterface<PictureCase>
{
};

// Width 4 + 2 + 2 = 8 and height 6 + 3 + 2 = 11, with the top margin 3 and the others 2. The fixed
// width also overrides `min-width: 40`.
TEST_P(PictureSize, FixedSidesTakeTheFrameAndTheMargins)
{
    // 4 × 12 in two frames stacked: each frame 4 × 6.
    m_tree.writeFile("skin/pictures/p.png", makePNG(4, 12, distinctPixels(4, 12, 0xFF000000)));
    // The row's declarations come last, so its `image` replaces the one given here.
    StyledRoot f(defaultSheet(), std::string("TestWidget { image: url('p.png'); animations: 2; "
                                             "margin: 2; margin-top: 3; min-width: 40; ") +
                                     GetParam().pszDeclarations + " }\n");
    EXPECT_EQ(f.spRoot->getMinimumSize(), GetParam().minimum);
    EXPECT_EQ(f.spRoot->getMaximumSize(), GetParam().maximum);
}

// `fixed-top` frees the height, which leaves 0 for both limits. With a missing picture nothing is
// fixed, so `min-width` keeps its 40 and the maximum stays 0.
const PictureCase s_pictureCases[] = {
    {"FixedBothWays", "", {8, 11}, {8, 11}},
    {"MarginsIncluded", "picture-includes-margin: yes;", {4, 6}, {4, 6}},
    {"VerticallyResizableFixesTheWidth", "fixed-top: 1;", {8, 0}, {8, 0}},
    {"MissingPictureFixesNothing", "image: url('missing.png');", {40, 0}, {0, 0}},
};
INSTANTIATE_TEST_SUITE_P(StyleLibrary, PictureSize, ::testing::ValuesIn(s_pictureCases),
                         caseName<PictureCase>);

// Fonts ------------------------------------------------------------------------------------

struct FontCase
{
    const char* pszName;
    const char* pszSheet;
};

class FontProperty : public StyleLibrary, public ::testing::WithParamInterface<FontCase>
{
};

// The typed reader reports a found null and ignores the fallback it was given; `getFontProperty`
// is what turns that null into the default font.
TEST_P(FontProperty, NoFontReadsAsTheDefaultFont)
{
    StyledRoot f(defaultSheet(), GetParam().pszSheet);
    const Font* pDefault = m_pContainer->getFont(m_pContainer->getDefaultFontData());
    ASSERT_NE(pDefault, nullptr);
    bool bFound = false;
    EXPECT_EQ(f.spRoot->getStyleProperty<const Font*>(properties::font, pDefault, &bFound),
              nullptr);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(f.spRoot->getFontProperty(), pDefault);
}

const FontCase s_fontCases[] = {
    {"FontNo", "TestWidget { font: no; }\n"},
    {"UnknownFontName", "TestWidget { font-name: url('NoSuchFace'); }\n"},
};
INSTANTIATE_TEST_SUITE_P(StyleLibrary, FontProperty, ::testing::ValuesIn(s_fontCases),
                         caseName<FontCase>);

// A size alone is enough to give a font of its own. The comparison is by pointer, so it asks for
// another font object, not another face.
TEST_F(StyleLibrary, AFontOfTheSheetIsTheFontProperty)
{
    StyledRoot f(defaultSheet(), "TestWidget { font-size: 20px; }\n");
    const Font* pFont = f.spRoot->getFontProperty();
    ASSERT_NE(pFont, nullptr);
    EXPECT_NE(pFont, m_pContainer->getFont(m_pContainer->getDefaultFontData()));
}

TEST_F(StyleLibrary, WithoutTheLibraryThereIsNoFont)
{
    const auto spWidget = TestWidget::make();
    Lib::deInit();
    EXPECT_EQ(spWidget->getFontProperty(), nullptr);
    // Started again so that `TearDown` has a running library to shut down.
    ASSERT_TRUE(Lib::init());
}

} // namespace
