// The multi-line label: line breaking measured with the default font, text filtering,
// positions, the vertical offset, the ".." rule and the automatic height.
#include "vwl/MultilineLabel.h"

#include "StyleLibraryFixture.h"
#include "TestWidgets.h"
#include "ui-framework/Font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::UIA::Font;

namespace
{

/// Counts the line breaking runs.
class CountingLabel : public MultilineLabel
{
public:
    // Counting in the override catches the calls the label makes itself, and delegating afterwards
    // keeps the real breaking at work.
    void updateLineBreaks() override
    {
        ++iBreaks;
        MultilineLabel::updateLineBreaks();
    }
    int iBreaks = 0;
};

// Each entry keeps the characters that ended its line, so the expected lists hold "abc " with its
// space and "ab\n" with its line feed.
std::vector<std::string> linesOf(const DETAIL::MultilineText& text)
{
    std::vector<std::string> coll;
    for (std::size_t i = 0; i < text.getLineCount(); ++i)
        coll.push_back(text.getLineText(i));
    return coll;
}

class MultilineLabels : public StyleLibrary
{
protected:
    const Font& font() const { return *m_pContainer->getFont(m_pContainer->getDefaultFontData()); }
    // Measures with the container's default font, so the cases can name a text instead of pixel
    // counts. The length is in bytes.
    int widthOf(const std::string& strText) const
    {
        return font().getStringWidth(strText.c_str(), static_cast<int>(strText.size()));
    }
    /// A label of `size` with `strText`, in a laid-out pane.
    std::shared_ptr<CountingLabel> show(const std::string& strText, Point size, Margin margin = {})
    {
        auto sp = std::make_shared<CountingLabel>();
        sp->setMargin(margin);
        sp->setSize(size);
        sp->setText(strText);
        m_spRoot->insertChildWidget(sp, "text");
        // The text was set outside a pane and is only stored until now; building the pane gets it
        // broken. The fixture holds the pane so that it outlives this call.
        m_upPane = makePane(m_spRoot, {400, 300});
        return sp;
    }
    /// Line spacing that makes the pitch `iPitch`.
    std::string pitchRule(int iPitch) const
    {
        // The pitch is the character height plus the spacing, which may be negative: a height of
        // 16 and a pitch of 14 give "line-spacing: -2;".
        return "line-spacing: " + std::to_string(iPitch - font().getCharHeight()) + ";";
    }

    std::shared_ptr<TestWidget> m_spRoot = TestWidget::make({400, 300});
    std::unique_ptr<TestPane> m_upPane;
};

struct tBreakCase
{
    const char* pszName;
    const char* pszText;
    /// The available width is this text's width.
    const char* pszFits;
    std::vector<std::string> collLines;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already has.
class LineBreaks : public MultilineLabels, public ::testing::WithParamInterface<tBreakCase>
{
};

TEST_P(LineBreaks, BreakAfterTheLastBreakCharacterThatFits)
{
    const tBreakCase& c = GetParam();
    const Margin margin{3, 0, 4, 0};
    // The margins take 3 on the left and 4 on the right, so adding 7 leaves exactly the width of
    // pszFits for the text.
    auto sp = show(c.pszText, {widthOf(c.pszFits) + 7, 100}, margin);
    EXPECT_THAT(linesOf(*sp), ElementsAreArray(c.collLines));
}

// In the first case "abc de" fits and the f overflows, so the line goes back to the space and ends
// after it. Without a candidate the cut falls right before the overflowing character. At width
// zero each line still takes one character, and an empty text still has one empty line.
const tBreakCase s_breakCases[] = {
    {"SecondWordOnLineTwoKeepsTheSpace", "abc defg", "abc de", {"abc ", "defg"}},
    {"DoubleHyphenBreaksAfterTheSecond", "xx--xx--xx", "xx--", {"xx--", "xx--", "xx"}},
    {"PathsBreakAfterEachSlash", "xx/xx/xx", "xx/", {"xx/", "xx/", "xx"}},
    {"Backslash", "xx\\xx", "xx\\", {"xx\\", "xx"}},
    {"RunOfSpacesBreaksAfterTheRun", "ab   cd", "ab   c", {"ab   ", "cd"}},
    {"LineFeedAlwaysBreaks", "ab\ncd", "abcdefgh", {"ab\n", "cd"}},
    {"WordWithoutCandidateBreaksBeforeTheOverflow", "abcdef", "abc", {"abc", "def"}},
    {"WidthZeroOneCharacterPerLine", "abc", "", {"a", "b", "c"}},
    {"WidthZeroSpaceAlone", "a b", "", {"a", " ", "b"}},
    {"EmptyText", "", "", {""}},
};

INSTANTIATE_TEST_SUITE_P(MultilineLabel, LineBreaks, ::testing::ValuesIn(s_breakCases),
                         caseName<tBreakCase>);

TEST(MultilineText, BreakCandidatesEndARunOfBreakCharacters)
{
    // Outside a pane the text is stored but not broken.
    MultilineLabel label;
    label.setText("a--b/ c");
    EXPECT_EQ(label.getLineCount(), 1U);
    // In "a--b/ c" the candidates are index 2, the second hyphen, and index 5, the space. The
    // slash at 4 is not one because a space follows it: a run may mix different break characters.
    const std::vector<bool> collExpected{false, false, true, false, false, true, false};
    for (std::size_t i = 0; i < collExpected.size(); ++i)
        EXPECT_EQ(label.canLineBreakAt(i), collExpected[i]) << "position " << i;
    EXPECT_FALSE(label.canLineBreakAt(100));
    label.setText("a ");
    EXPECT_FALSE(label.canLineBreakAt(1)) << "the last code point";
}

TEST(MultilineText, SetTextDropsControlBytesAndInvalidSequences)
{
    MultilineLabel label;
    // The literal is split after \xFF because a hex escape takes in all the hex digits that follow
    // it, and d is one.
    label.setText("a\tb\rc\x01\n\xFF"
                  "d\xC3\xA9");
    EXPECT_EQ(label.getText(), "abc\nd\xC3\xA9");
}

TEST_F(MultilineLabels, AnEqualTextIsNotBrokenAgain)
{
    auto sp = show("one two", {200, 50});
    // Showing the label has already run the breaking, so the test compares against this starting
    // count instead of a fixed number.
    const int iBreaks = sp->iBreaks;
    sp->setText("one two");
    EXPECT_EQ(sp->iBreaks, iBreaks);
    sp->setText("one three");
    EXPECT_EQ(sp->iBreaks, iBreaks + 1);
}

TEST_F(MultilineLabels, ANewWidthBreaksTheLinesAgain)
{
    auto sp = show("abc def", {200, 50});
    ASSERT_EQ(sp->getLineCount(), 1U);
    // The new width holds "abc d" but not the e, so the line has to end after the space.
    sp->setSize({widthOf("abc d"), 50});
    updateOnce(*m_upPane);
    EXPECT_THAT(linesOf(*sp), ElementsAre("abc ", "def"));
}

TEST_F(MultilineLabels, IteratorsStayInsideTheText)
{
    auto sp = show("ab\ncd\xC3\xA9", {200, 50});
    using P = DETAIL::MultilineText::LineColPosition;
    EXPECT_EQ(sp->toIteratorInText(P{1, 1}), 4U);
    EXPECT_EQ(sp->toIteratorInText(P{2, 1}), 5U);
    EXPECT_EQ(sp->toIteratorInText(P{3, 1}), 7U) << "after the two-byte character";
    EXPECT_EQ(sp->toIteratorInText(P{-1, 2}), 5U) << "back over the two-byte character";
    EXPECT_EQ(sp->toIteratorInText(P{-1, 1}), 2U);
    EXPECT_EQ(sp->toIteratorInText(P{-100, 1}), 0U);
    EXPECT_EQ(sp->toIteratorInText(P{100, 0}), 7U);
    EXPECT_EQ(sp->toIteratorInText(P{0, 99}), 7U);
}

TEST_F(MultilineLabels, PixelPositionsCountFromTheInnerMargin)
{
    defaultSheet().createDirect("MultilineLabel { " + pitchRule(14) + " }\n");
    auto sp = show("ab\ncd", {200, 80}, {5, 6, 0, 0});
    using P = DETAIL::MultilineText::LineColPosition;
    EXPECT_EQ(sp->toPositionInPixel(P{0, 0}), (Point{5, 6}));
    // One line down adds a pitch of 14 to the top margin of 6; the column adds the measured width
    // of the text before it.
    EXPECT_EQ(sp->toPositionInPixel(P{1, 1}), (Point{5 + widthOf("c"), 6 + 14}));
}

struct tPaintCase
{
    const char* pszName;
    const char* pszAlignment;
    std::int32_t iHeight;
    std::vector<std::string> collTexts;
    std::vector<std::int32_t> collTops;
};

class PaintedLines : public MultilineLabels, public ::testing::WithParamInterface<tPaintCase>
{
};

TEST_P(PaintedLines, FollowTheVerticalAlignmentAndEndWithDots)
{
    const tPaintCase& c = GetParam();
    defaultSheet().createDirect("MultilineLabel { " + pitchRule(14) +
                                " vertical-alignment: " + c.pszAlignment + "; }\n");
    auto sp = show("one\ntwo\nthree", {200, c.iHeight});
    ASSERT_EQ(sp->getLineCount(), 3U);
    std::vector<std::string> collTexts;
    std::vector<std::int32_t> collTops;
    for (const auto& line : sp->getPaintedLines())
    {
        collTexts.push_back(line.strText);
        collTops.push_back(line.rect.top);
        EXPECT_EQ(line.rect.bottom, line.rect.top + 14);
        EXPECT_EQ(line.rect.left, 0);
        EXPECT_EQ(line.rect.right, 200);
    }
    EXPECT_THAT(collTexts, ElementsAreArray(c.collTexts));
    EXPECT_THAT(collTops, ElementsAreArray(c.collTops));
}

// Three lines of 14 need 42. At height 30 the third would not fit, so two are painted and the
// second gets dots in place of its line feed. Height 50 leaves 8 spare, which moves the lines down
// by 4 for center and by 8 for bottom.
const tPaintCase s_paintCases[] = {
    {"DotsOnLineTwoOfThree", "top", 30, {"one\n", "two.."}, {0, 14}},
    {"AllFit", "top", 60, {"one\n", "two\n", "three"}, {0, 14, 28}},
    // The last line fits exactly: no dots.
    {"ExactFit", "top", 42, {"one\n", "two\n", "three"}, {0, 14, 28}},
    {"CentreOffsetFour", "center", 50, {"one\n", "two\n", "three"}, {4, 18, 32}},
    {"Bottom", "bottom", 50, {"one\n", "two\n", "three"}, {8, 22, 36}},
    // (41 - 42) / 2 truncates to 0, not -1.
    {"CentreTruncatesTowardZero", "center", 41, {"one\n", "two.."}, {0, 14}},
};

INSTANTIATE_TEST_SUITE_P(MultilineLabel, PaintedLines, ::testing::ValuesIn(s_paintCases),
                         caseName<tPaintCase>);

TEST_F(MultilineLabels, UnderAnInnerMarginLinesRunInTheInnerRectangle)
{
    defaultSheet().createDirect("MultilineLabel { " + pitchRule(14) + " }\n");
    auto sp = show("one\ntwo", {100, 60}, {5, 2, 7, 3});
    const auto collLines = sp->getPaintedLines();
    ASSERT_EQ(collLines.size(), 2U);
    EXPECT_EQ(collLines[0].rect, (Rect{5, 2, 93, 16}));
    EXPECT_EQ(collLines[1].rect, (Rect{5, 16, 93, 30}));
}

struct tResizeCase
{
    const char* pszName;
    const char* pszMaxHeight;
    std::int32_t iHeight;
};

class AutoResize : public MultilineLabels, public ::testing::WithParamInterface<tResizeCase>
{
};

TEST_P(AutoResize, TheHeightFollowsTheLinesUpToTheMaximum)
{
    defaultSheet().createDirect("MultilineLabel { " + pitchRule(14) + GetParam().pszMaxHeight +
                                " margin: 3; }\n");
    auto sp = std::make_shared<MultilineLabel>();
    sp->setAutoResize(true);
    // The starting height of 5 matches neither expected result, so a pass means the height was
    // really adjusted. Three lines of 14 give 42; the margin of 3 in the rule is not added to it.
    sp->setSize({200, 5});
    sp->setText("one\ntwo\nthree");
    m_spRoot->insertChildWidget(sp, "text");
    m_upPane = makePane(m_spRoot, {400, 300});
    EXPECT_EQ(sp->getSize().y, GetParam().iHeight);
    EXPECT_EQ(sp->getVerticalOffset(), 0);
}

INSTANTIATE_TEST_SUITE_P(MultilineLabel, AutoResize,
                         ::testing::Values(tResizeCase{"Unlimited", "", 42},
                                           tResizeCase{"CappedAt30", " max-height: 30;", 30}),
                         caseName<tResizeCase>);

TEST(MultilineText, WithoutAFontNothingIsMeasuredOrDrawn)
{
    auto spRoot = TestWidget::make({200, 100});
    auto sp = std::make_shared<MultilineLabel>();
    // With a font, width zero would put each character on its own line, so one unbroken line shows
    // that no measuring took place.
    sp->setSize({0, 50});
    sp->setText("abc def");
    spRoot->insertChildWidget(sp, "text");
    auto upPane = makePane(spRoot);
    EXPECT_THAT(linesOf(*sp), ElementsAre("abc def"));
    EXPECT_EQ(sp->getPitch(), 0);
    EXPECT_THAT(sp->getPaintedLines(), IsEmpty());
    EXPECT_EQ(sp->toPositionInPixel({3, 0}), (Point{0, 0}));
    updateOnce(*upPane);
}

} // namespace
